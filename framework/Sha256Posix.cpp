// SHA-256 by OpenSSL's libcrypto.
#include <openssl/evp.h>

#include <stdexcept>

#include "Sha256.h"

struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
};

namespace {

void Start(EVP_MD_CTX* context) {
  if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("libcrypto cannot start a SHA-256 digest");
  }
}

}  // namespace

Sha256::Sha256() : m_state(new State) {
  m_state->context = EVP_MD_CTX_new();
  try {
    if (!m_state->context) throw std::runtime_error("libcrypto cannot make a digest context");
    Start(m_state->context);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so both allocations are released
    // here. EVP_MD_CTX_free accepts the null left by a failed EVP_MD_CTX_new.
    EVP_MD_CTX_free(m_state->context);
    delete m_state;
    throw;
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(m_state->context);
  delete m_state;
}

void Sha256::Update(const void* data, size_t count) {
  // With nothing to add, data is not looked at and may be null.
  if (count == 0) return;
  if (EVP_DigestUpdate(m_state->context, data, count) != 1) {
    throw std::runtime_error("libcrypto refused SHA-256 data");
  }
}

Sha256::Digest Sha256::Finish() {
  Digest digest;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(m_state->context, digest.data(), &length) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("libcrypto cannot finish a SHA-256 digest");
  }
  // A finalised context takes no more data until it is initialised again. If this restart throws,
  // the digest just computed is not returned.
  Start(m_state->context);
  return digest;
}
