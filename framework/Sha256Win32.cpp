// SHA-256 by Windows' bcrypt, a system DLL.
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <stdexcept>

#include "Sha256.h"

struct Sha256::State {
  BCRYPT_HASH_HANDLE hash = nullptr;
};

namespace {

// One provider for the process: opening it is the slow part, and a provider
// serves any number of hashes on any threads.
BCRYPT_ALG_HANDLE Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      throw std::runtime_error("bcrypt has no SHA-256 provider");
    }
    return opened;
  }();
  return provider;
}

// Since Windows 7 the provider keeps the hash object itself. A finished hash
// cannot take more data there (reusable hashes came with Windows 8), so each
// digest gets a new one.
BCRYPT_HASH_HANDLE NewHash() {
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!BCRYPT_SUCCESS(BCryptCreateHash(Provider(), &hash, nullptr, 0, nullptr, 0, 0))) {
    throw std::runtime_error("bcrypt cannot start a SHA-256 hash");
  }
  return hash;
}

}  // namespace

Sha256::Sha256() : m_state(new State) {
  try {
    m_state->hash = NewHash();
  } catch (...) {
    delete m_state;
    throw;
  }
}

Sha256::~Sha256() {
  if (m_state->hash) BCryptDestroyHash(m_state->hash);
  delete m_state;
}

void Sha256::Update(const void* data, size_t count) {
  // bcrypt counts in ULONG, 32 bits even in a 64-bit program.
  constexpr size_t kMostAtOnce = 0x80000000u;
  auto* next = static_cast<unsigned char*>(const_cast<void*>(data));
  while (count > 0) {
    const size_t piece = std::min(count, kMostAtOnce);
    if (!BCRYPT_SUCCESS(BCryptHashData(m_state->hash, next, static_cast<ULONG>(piece), 0))) {
      throw std::runtime_error("bcrypt refused SHA-256 data");
    }
    next += piece;
    count -= piece;
  }
}

Sha256::Digest Sha256::Finish() {
  Digest digest;
  if (!BCRYPT_SUCCESS(
          BCryptFinishHash(m_state->hash, digest.data(), static_cast<ULONG>(digest.size()), 0))) {
    throw std::runtime_error("bcrypt cannot finish a SHA-256 hash");
  }
  BCryptDestroyHash(m_state->hash);
  m_state->hash = nullptr;  // gone, even if the next one cannot be made
  m_state->hash = NewHash();
  return digest;
}
