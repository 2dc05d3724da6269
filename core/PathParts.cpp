/*
 * Cuts a path at its last separator, found by one backward search that the splitting functions
 * share, and joins or compares the pieces as plain text.
 */
#include "PathParts.h"

namespace {

#ifdef _WIN32
constexpr char separator = '\\';
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
#else
constexpr char separator = '/';
bool IsSeparator(char c) { return c == '/'; }
#endif

}  // namespace

size_t LastSeparator(const CString& path) {
  // Counting one past the place looked at lets the unsigned index stop at 0 without wrapping.
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return CString::npos;
}

CString NameOf(const CString& path) {
  const size_t at = LastSeparator(path);
  return at == CString::npos ? path : path.substr(at + 1);
}

CString FolderOf(const CString& path) {
  const size_t at = LastSeparator(path);
  return at == CString::npos ? CString() : path.substr(0, at);
}

CString FolderOrRoot(const CString& path) {
  const size_t at = LastSeparator(path);
  if (at == CString::npos) return CString();
  const CString folder = path.substr(0, at);
  // "C:\x.txt" is cut at 2, leaving "C:", so one character more is taken to keep the root's
  // separator.
  return folder.empty() || folder.back() == ':' ? path.substr(0, at + 1) : folder;
}

CString InFolder(const CString& folder, const CString& name) {
  if (folder.empty()) return name;
  return IsSeparator(folder.back()) ? folder + name : folder + separator + name;
}

CString FoldedName(const CString& name) {
  CString folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

bool SameName(const CString& a, const CString& b) {
  // Folding never changes the length, so unequal sizes settle it before any copy is made.
  return a.size() == b.size() && FoldedName(a) == FoldedName(b);
}
