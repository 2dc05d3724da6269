/*
 * Turns typed text into code points, and code points back into bytes. DecodeTyped walks the text
 * once and marks each byte it cannot decode as raw, so no input makes it fail. FormsOf widens a
 * code point to its case variants; Utf8Of and Utf16Of then encode a single code point without
 * checking its range.
 */
#include "TextForms.h"

#include <algorithm>

#include "CaseMapping.h"

std::vector<TypedChar> DecodeTyped(const CString& text) {
  std::vector<TypedChar> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    const unsigned char lead = p[i];
    size_t more = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07, least = 0x10000;
    } else {
      out.push_back({lead, true});
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the text: E2 82 at the very end has more = 2 and
    // size 2, so 0 + 2 < 2 fails.
    bool valid = i + more < size;
    for (size_t k = 1; valid && k <= more; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        valid = false;
      } else {
        code = (code << 6) | (p[i + k] & 0x3F);
      }
    }
    // The lower bound turns away overlong spellings: E0 80 80 decodes to 0, below 0x800.
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      out.push_back({lead, true});
      // Only the lead is consumed, so E2 41 gives raw E2, then a normal A.
      ++i;
      continue;
    }
    out.push_back({code, false});
    i += more + 1;
  }
  return out;
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string Utf16Of(char32_t c, bool bigEndian) {
  std::string s;
  const auto unit = [&](char32_t u) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>(u >> 8);
    s += bigEndian ? high : low;
    s += bigEndian ? low : high;
  };
  if (c < 0x10000) {
    unit(c);
  } else {
    // U+1F600 leaves 0xF600, giving D83D and DE00.
    unit(0xD800 + ((c - 0x10000) >> 10));
    unit(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return s;
}

std::vector<char32_t> FormsOf(char32_t c, bool matchCase) {
  std::vector<char32_t> forms{c};
  if (matchCase) return forms;
  const char32_t lower = LowerCase(c);
  const char32_t upper = UpperCase(c);
  // Mapping there and back can reach a form that neither single mapping gives; c itself stays
  // first.
  for (const char32_t f : {lower, upper, LowerCase(upper), UpperCase(lower)}) {
    if (std::find(forms.begin(), forms.end(), f) == forms.end()) forms.push_back(f);
  }
  return forms;
}
