#include "BlockText.h"

#include "LegacyText.h"
#include "Sse2.h"
#include "ZeroScan.h"

void MakeBlockText(CString& text, const char* data, size_t count) {
  // Growing fills the new bytes first, so the text keeps its room between
  // calls: a run of full pieces of the same size grows it only once.
  if (text.size() < count) text.resize(count);
  char* out = &text[0];
  size_t i = 0;
#ifdef PLANKVIEW_SSE2
  const auto load = [data](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  const auto store = [out](size_t at, __m128i bytes) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), bytes);
  };
  // Top bit set where a byte is zero or above 0x7F: as signed bytes less one
  // (saturating at -128), exactly those come out negative.
  const __m128i one = _mm_set1_epi8(1);
  const auto zeroOrHigh = [one](__m128i bytes) { return _mm_subs_epi8(bytes, one); };
  // Each step stores before it tests, so that the test may take over the
  // bytes' registers (SSE2 overwrites an operand) and the step is no longer
  // than a copy up to the first zero alone. What is stored past the first zero
  // or high byte lies in the text's room and is cut off below.
  for (; i + 64 <= count; i += 64) {
    const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
    store(i, a);
    store(i + 16, b);
    store(i + 32, c);
    store(i + 48, d);
    const __m128i ab = _mm_or_si128(zeroOrHigh(a), zeroOrHigh(b));
    const __m128i cd = _mm_or_si128(zeroOrHigh(c), zeroOrHigh(d));
    if (_mm_movemask_epi8(_mm_or_si128(ab, cd)) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const __m128i bytes = load(i);
    store(i, bytes);
    if (_mm_movemask_epi8(zeroOrHigh(bytes)) != 0) break;
  }
#endif
  for (; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte == 0 || byte > 0x7F) break;
    out[i] = data[i];
  }
  text.resize(i);
  if (i == count || data[i] == 0) return;
  // From the first byte above 0x7F on, the code page decides: there a byte may
  // start a character of two. Every byte before it is a character of its own.
  const size_t end = i + LengthToFirstZero(data + i, count - i);
  text += LegacyToUtf8(data + i, end - i);
}
