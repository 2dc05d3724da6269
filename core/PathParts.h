// PathParts: the folder and the name in a full path, as the file layer spells
// paths (backslashes on Windows, where a slash also separates; slashes elsewhere).
#pragma once

#include "CString.h"

// The last separator in path, or npos.
size_t LastSeparator(const CString& path);
// The name after the folder (the whole path when it has no folder).
CString NameOf(const CString& path);
// The folder, without a final separator ("C:\Data\x.txt" gives "C:\Data",
// "C:\x.txt" gives "C:"); empty when path has no folder.
CString FolderOf(const CString& path);
// The folder as a place to go to: as FolderOf, but a root keeps its
// separator ("C:\x.txt" gives "C:\", "/x" gives "/").
CString FolderOrRoot(const CString& path);
// name in folder (as either of the above gives it, or empty for none).
CString InFolder(const CString& folder, const CString& name);

// The name with ASCII upper case folded to lower case: Windows compares file
// names without case, and ASCII covers the names a split writes.
CString FoldedName(const CString& name);
// Whether two names (or paths) are one as Windows compares file names.
bool SameName(const CString& a, const CString& b);
