// hex_bench: times the viewer's hex dump of a 9999-byte block (the largest
// jump amount) beside a plain formatter that calls snprintf for every byte,
// the way a typical viewer does, in the same process; and, for orientation,
// the display text of a block of that size in each way a block is read.
//
//   hex_bench [RUNS]
//
// Each figure is the best of RUNS runs (default 5) of many calls, in
// microseconds a call; the runs of the dump and its peer take turns. Prints
// one line a figure: figure=NAME us=MICROSECONDS, and then
// figure=ratio peer_over_ours=R. Exits 1 when the peer's text is not ours.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BlockText.h"

namespace {

constexpr size_t kBlock = 9999;
constexpr uint64_t kStart = 0x1234567;  // a block somewhere in the file, not aligned

// The straightforward way: snprintf for the offset and for every byte,
// appended to a string that is emptied first.
void PeerHexDump(std::string& text, const char* data, size_t count, uint64_t start,
                 bool longOffsets) {
  text.clear();
  char field[32];
  for (size_t line = 0; line < count; line += 16) {
    if (line != 0) text += "\r\n";
    std::snprintf(field, sizeof field, longOffsets ? "%016" PRIX64 "  " : "%08" PRIX64 "  ",
                  start + line);
    text += field;
    for (size_t k = 0; k < 16; ++k) {
      if (k == 8) text += ' ';
      if (line + k < count) {
        std::snprintf(field, sizeof field, "%02X ", static_cast<unsigned char>(data[line + k]));
        text += field;
      } else {
        text += "   ";
      }
    }
    text += ' ';
    for (size_t k = 0; k < 16 && line + k < count; ++k) {
      const char c = data[line + k];
      text += c >= 0x20 && c <= 0x7E ? c : '.';
    }
  }
}

volatile size_t g_sink;  // so that no call is left out

// The best time of one call, in microseconds, over runs of calls each.
template <typename Call>
double Best(int runs, int calls, Call call) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / calls);
  }
  return best;
}

void Print(const char* name, double us) { std::printf("figure=%s us=%.2f\n", name, us); }

// A block of the given unit repeated.
std::string Repeated(const std::string& unit) {
  std::string block;
  while (block.size() < kBlock) block += unit;
  block.resize(kBlock);
  return block;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string block(kBlock, '\0');
  uint32_t state = 12345;
  for (char& byte : block) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }

  std::string ours, peer;
  MakeHexDump(ours, block.data(), block.size(), kStart, false);
  PeerHexDump(peer, block.data(), block.size(), kStart, false);
  if (ours != peer) {
    std::fprintf(stderr, "the peer's dump is not ours\n");
    return 1;
  }

  // The dump and its peer in turns, so that drift hits both alike.
  double oursBest = 1e300, peerBest = 1e300;
  for (int run = 0; run < runs; ++run) {
    oursBest = std::min(oursBest, Best(1, 2000, [&] {
                          MakeHexDump(ours, block.data(), block.size(), kStart, false);
                          g_sink = ours.size();
                        }));
    peerBest = std::min(peerBest, Best(1, 100, [&] {
                          PeerHexDump(peer, block.data(), block.size(), kStart, false);
                          g_sink = peer.size();
                        }));
  }
  Print("hex_ours", oursBest);
  Print("hex_peer", peerBest);
  Print("hex_ours_long", Best(runs, 2000, [&] {
          MakeHexDump(ours, block.data(), block.size(), kStart << 12, true);
          g_sink = ours.size();
        }));

  // The display text the same block size makes, read each way.
  // Random bytes without zeros, shown in full: the costliest block for a split.
  std::string noZeros = block;
  for (char& byte : noZeros) byte = byte == 0 ? '\x01' : byte;
  const std::string privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
  const struct {
    const char* name;
    FileMark mark;
    std::string block;
  } texts[] = {
      {"text_ascii", FileMark::none, Repeated("Lorem ipsum dolor sit amet.\r\n")},
      {"text_utf8_cyrillic", FileMark::none, Repeated(privet)},
      {"text_utf8_japanese", FileMark::none, Repeated("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E")},
      {"text_ansi", FileMark::none,
       Repeated("caf\xE9 cr\xE8me br\xFBl\xE9"
                "e ")},
      {"text_random_bytes", FileMark::none, noZeros},
      {"text_utf16le_ascii", FileMark::utf16le, Repeated(std::string("L\0o\0r\0e\0m\0 \0", 12))},
      {"text_utf16le_japanese", FileMark::utf16le, Repeated("\xE5\x65\x2C\x67\x9E\x8A")},
  };
  std::string text;
  for (const auto& t : texts) {
    Print(t.name, Best(runs, 500, [&] {
            MakeBlockText(text, t.block.data(), t.block.size(), t.mark, kStart + 1);
            g_sink = text.size();
          }));
  }
  std::printf("figure=ratio peer_over_ours=%.1f\n", peerBest / oursBest);
  return 0;
}
