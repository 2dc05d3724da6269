// POSIX has no legacy code page of its own: the native build reads and writes
// Windows-1252, the one a Western Windows has, through the C library's iconv.
// iconv refuses the five bytes 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90,
// 0x9D); Windows reads each as the code point of its value and writes that
// code point back as the byte, and so does this backend.
#include <iconv.h>

#include <cerrno>

#include "LegacyText.h"

namespace {

constexpr char kLegacy[] = "CP1252";
constexpr char kUtf8[] = "UTF-8";

class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(m_cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // Converts from in until its end or the first sequence refused, where in
  // then points; out must have room for all of it. True when all went.
  bool Convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft) {
    if (!IsOpen()) return inLeft == 0;
    // iconv's prototype takes char** but only reads the input.
    char* from = const_cast<char*>(in);
    const size_t done = iconv(m_cd, &from, &inLeft, &out, &outLeft);
    in = from;
    return done != static_cast<size_t>(-1);
  }

 private:
  iconv_t m_cd;
};

// Whether the code page leaves byte unassigned, so that it stands for the
// code point of its value.
bool IsUnassigned(unsigned char byte) {
  Converter decode(kUtf8, kLegacy);
  const char in[1] = {static_cast<char>(byte)};
  const char* from = in;
  size_t inLeft = 1;
  char buffer[4];
  char* out = buffer;
  size_t outLeft = sizeof buffer;
  return !decode.Convert(from, inLeft, out, outLeft);
}

}  // namespace

CString LegacyToUtf8(const char* bytes, size_t count) {
  // A 1252 character takes at most three UTF-8 bytes (U+20AC and the like).
  CString text(count * 3, '\0');
  Converter decode(kUtf8, kLegacy);
  const char* in = bytes;
  size_t inLeft = count;
  char* out = &text[0];
  size_t outLeft = text.size();
  while (!decode.Convert(in, inLeft, out, outLeft) && inLeft > 0) {
    // An unassigned byte, or every byte when there is no converter: the code
    // point of its value, in one byte below 0x80 and two above.
    const auto byte = static_cast<unsigned char>(*in++);
    --inLeft;
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      --outLeft;
    } else {
      *out++ = static_cast<char>(0xC0 | (byte >> 6));
      *out++ = static_cast<char>(0x80 | (byte & 0x3F));
      outLeft -= 2;
    }
  }
  text.resize(text.size() - outLeft);
  return text;
}

bool Utf8ToLegacy(const CString& utf8, std::string& legacy) {
  // Never more bytes than the UTF-8 had: one for each character.
  legacy.assign(utf8.size(), '\0');
  Converter encode(kLegacy, kUtf8);
  if (!encode.IsOpen()) return false;
  const char* in = utf8.data();
  size_t inLeft = utf8.size();
  char* out = legacy.empty() ? nullptr : &legacy[0];
  size_t outLeft = legacy.size();
  while (!encode.Convert(in, inLeft, out, outLeft)) {
    // Only a code point that stands for an unassigned byte goes back: U+0080
    // to U+00FF are the two-byte sequences C2 xx and C3 xx.
    if (errno != EILSEQ || inLeft < 2) return false;
    const auto lead = static_cast<unsigned char>(in[0]);
    const auto trail = static_cast<unsigned char>(in[1]);
    if ((lead != 0xC2 && lead != 0xC3) || (trail & 0xC0) != 0x80) return false;
    const auto byte = static_cast<unsigned char>(((lead & 0x1F) << 6) | (trail & 0x3F));
    if (!IsUnassigned(byte)) return false;
    *out++ = static_cast<char>(byte);
    --outLeft;
    in += 2;
    inLeft -= 2;
  }
  legacy.resize(legacy.size() - outLeft);
  return true;
}
