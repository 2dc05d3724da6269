#include "TextSearch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "JobProgress.h"
#include "LegacyText.h"
#include "PatternScan.h"
#include "ReadBuffer.h"
#include "SearchPattern.h"
#include "TextForms.h"

TextSearch::TextSearch(const CString& text, bool matchCase, FileMark mark) {
  using Encoding = SearchPattern::Encoding;
  using Unit = SearchPattern::Unit;
  const std::vector<TypedChar> typed = DecodeTyped(text);
  if (typed.empty()) return;
  std::vector<Unit> units(typed.size());
  if (mark == FileMark::utf16le || mark == FileMark::utf16be) {
    const bool bigEndian = mark == FileMark::utf16be;
    for (size_t i = 0; i < typed.size(); ++i) {
      // A byte that is not UTF-8 has no UTF-16 form.
      if (typed[i].raw) return;
      for (const char32_t f : FormsOf(typed[i].code, matchCase)) {
        units[i].Add(Utf16Of(f, bigEndian));
      }
    }
    m_patterns.push_back(std::make_unique<SearchPattern>(
        std::move(units), bigEndian ? Encoding::utf16be : Encoding::utf16le));
    m_maxLength = m_patterns.back()->m_maxLength;
    return;
  }

  bool ascii = true;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (typed[i].raw) {
      units[i].Add(std::string(1, static_cast<char>(typed[i].code)));
      ascii = false;
      continue;
    }
    ascii = ascii && typed[i].code < 0x80;
    for (const char32_t f : FormsOf(typed[i].code, matchCase)) units[i].Add(Utf8Of(f));
  }
  m_patterns.push_back(std::make_unique<SearchPattern>(std::move(units), Encoding::utf8));

  // The code page's form: only for a text it writes whole, and where that
  // differs from the UTF-8 (not for ASCII, nor where the code page is UTF-8).
  // A file with the UTF-8 mark shows no byte as the code page reads it, so a
  // match there would be nothing that is shown.
  std::string legacy;
  if (mark != FileMark::utf8 && !ascii && Utf8ToLegacy(text, legacy) && legacy != text) {
    std::vector<Unit> legacyUnits(typed.size());
    bool whole = true;
    for (size_t i = 0; i < typed.size() && whole; ++i) {
      for (const char32_t f : FormsOf(typed[i].code, matchCase)) {
        std::string form;
        if (Utf8ToLegacy(Utf8Of(f), form)) {
          legacyUnits[i].Add(form);
        } else if (f == typed[i].code) {
          whole = false;  // the typed character itself, on its own
        }
      }
      whole = whole && legacyUnits[i].count > 0;
    }
    if (whole)
      m_patterns.push_back(
          std::make_unique<SearchPattern>(std::move(legacyUnits), Encoding::legacy));
  }
  for (const auto& p : m_patterns) m_maxLength = std::max(m_maxLength, p->m_maxLength);
}

TextSearch::~TextSearch() = default;

size_t TextSearch::FindIn(const char* data, size_t size, uint64_t start, size_t* length) const {
  return FindPattern<false>(m_patterns, data, size, 0, size, start, length);
}

size_t TextSearch::FindLastIn(const char* data, size_t size, size_t before, uint64_t start,
                              size_t* length) const {
  return FindPattern<true>(m_patterns, data, size, 0, std::min(before, size), start, length);
}

uint64_t TextSearch::FindInFile(CFile& file, uint64_t from, uint32_t* length,
                                JobProgress* progress) const {
  if (m_maxLength == 0) return notFound;
  // A place is decided once the longest match there could be is in the
  // buffer; the last m_maxLength - 1 bytes of each read go before the next.
  const size_t tail = m_maxLength - 1;
  std::vector<char> storage(tail + readSize + readAlignment);
  char* const readAt = AlignedForReads(storage, tail);
  file.Seek(static_cast<int64_t>(from));
  uint64_t bufferAt = from;  // the file offset of the first byte held
  uint64_t readTo = from;
  size_t kept = 0;
  size_t n = 0;
  for (;;) {
    const uint32_t got = file.Read(readAt, readSize);
    readTo += got;
    if (progress && !progress->Advance(readTo - from)) return notFound;
    const char* const data = readAt - kept;
    const size_t held = kept + got;
    // At the end of the file every place left is decided.
    const size_t decided = got == 0 ? held : held > tail ? held - tail : 0;
    const size_t at = FindPattern<false>(m_patterns, data, held, 0, decided, bufferAt, &n);
    if (at != npos) {
      if (length) *length = static_cast<uint32_t>(n);
      return bufferAt + at;
    }
    if (got == 0) return notFound;
    kept = held - decided;
    std::memmove(readAt - kept, data + decided, kept);
    bufferAt += decided;
  }
}

uint64_t TextSearch::FindLastInFile(CFile& file, uint64_t before, uint32_t* length,
                                    JobProgress* progress) const {
  if (m_maxLength == 0 || before == 0) return notFound;
  // Pieces read from the end back, each with the first m_maxLength - 1 bytes
  // of the piece after it behind it, so that a match across two is found.
  const size_t tail = m_maxLength - 1;
  std::vector<char> storage(readSize + tail + readAlignment);
  char* const buffer = AlignedForReads(storage, 0);
  size_t n = 0;
  uint64_t end = before;  // the places before it are still to be looked at
  size_t kept = 0;        // bytes from end on, behind the piece
  bool first = true;
  while (end > 0) {
    const uint64_t pieceAt = end > readSize ? end - readSize : 0;
    const auto piece = static_cast<size_t>(end - pieceAt);
    size_t held;
    file.Seek(static_cast<int64_t>(pieceAt));
    if (first) {
      // The first piece reads on past before for a match that reaches past it.
      held = file.Read(buffer, static_cast<uint32_t>(piece + tail));
      first = false;
    } else {
      std::memmove(buffer + piece, buffer, kept);
      const uint32_t got = file.Read(buffer, static_cast<uint32_t>(piece));
      held = got == piece ? piece + kept : got;
    }
    if (progress && !progress->Advance(before - pieceAt)) return notFound;
    const size_t at =
        FindPattern<true>(m_patterns, buffer, held, 0, std::min(piece, held), pieceAt, &n);
    if (at != npos) {
      if (length) *length = static_cast<uint32_t>(n);
      return pieceAt + at;
    }
    kept = std::min(held, tail);
    end = pieceAt;
  }
  return notFound;
}
