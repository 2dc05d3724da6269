// Sha256: SHA-256 digests by the platform's own library (Windows' bcrypt,
// OpenSSL's libcrypto elsewhere); the program has no hashing of its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>

class Sha256 {
 public:
  using Digest = std::array<unsigned char, 32>;

  // Throws std::runtime_error when the platform's library refuses to start one.
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Update(const void* data, size_t count);
  // The digest of everything given since the start (or the last Finish);
  // the next Update starts a new one.
  Digest Finish();

  // In lower-case hex, as sha256sum writes it.
  static std::string Hex(const Digest& digest);

 private:
  struct State;
  State* m_state;
};
