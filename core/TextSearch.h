// TextSearch: typed text looked for in memory or in a file, forward or
// backward, as the file holds text: UTF-16 in a file marked so, else UTF-8 and
// the legacy code page's bytes. Unless the case must match, each letter also
// matches its other cases, in every script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BlockText.h"
#include "CFile.h"
#include "CString.h"

class JobProgress;
class SearchPattern;

class TextSearch {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);
  static constexpr uint64_t notFound = UINT64_MAX;
  // Bytes asked for per read: large, so the cost of each call is spread thin,
  // yet small enough to stay in the processor's cache while it is scanned.
  static constexpr uint32_t readSize = 1u << 20;

  // text is UTF-8 as typed; a byte in it that is not UTF-8 stands for itself
  // in an 8-bit file and for nothing in a UTF-16 one. In a file marked UTF-16
  // the text is looked for in that form and byte order, at even offsets
  // only. In any other it is looked for as UTF-8 and (but for a file with
  // the UTF-8 mark), when it holds characters outside ASCII that the legacy
  // code page can write, also as the code page writes it; the first match
  // (the last, backward) of either form counts. Without matchCase a character
  // also matches its lower and upper case and their other case in turn, as
  // the platform maps them one to one; a case the code page cannot write is
  // left out of its form. An empty text matches nowhere.
  TextSearch(const CString& text, bool matchCase, FileMark mark = FileMark::none);
  ~TextSearch();
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  // The most bytes a match can take; 0 when nothing is looked for.
  size_t MaxLength() const { return m_maxLength; }

  // The first match that lies wholly inside data[0..size), or npos; its
  // length goes to *length when given. start is the file offset of data[0],
  // for telling which offsets are even.
  size_t FindIn(const char* data, size_t size, uint64_t start = 0, size_t* length = nullptr) const;
  // The last match that starts before data + before and lies wholly inside
  // data[0..size), or npos.
  size_t FindLastIn(const char* data, size_t size, size_t before, uint64_t start = 0,
                    size_t* length = nullptr) const;

  // The offset of the first match that starts at or after from, or notFound.
  // Reads from there on to the end of the file in large pieces, keeping the
  // tail of each so that a match across two reads is found; the file offset
  // is left wherever the reading stopped. After each read progress, when
  // given, hears how many bytes from from on were read so far; when it asks
  // to stop, nothing is found.
  uint64_t FindInFile(CFile& file, uint64_t from, uint32_t* length = nullptr,
                      JobProgress* progress = nullptr) const;
  // The offset of the last match that starts before before, or notFound: it
  // may reach past before. Reads from there back to the start of the file in
  // pieces as large as FindInFile's; progress hears of the bytes before
  // before read so far, and may stop it as FindInFile's.
  uint64_t FindLastInFile(CFile& file, uint64_t before, uint32_t* length = nullptr,
                          JobProgress* progress = nullptr) const;

 private:
  // One pattern for each form of the text; none when nothing is looked for.
  std::vector<std::unique_ptr<SearchPattern>> m_patterns;
  size_t m_maxLength = 0;
};
