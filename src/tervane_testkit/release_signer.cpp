/*
 * Creates an Ed25519 key pair through OpenSSL on construction, keeps the raw public half in an
 * array and signs messages with the private half until the object is destroyed.
 */
#include "tervane_testkit/release_signer.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace tervane_testkit {

struct ReleaseSigner::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

ReleaseSigner::ReleaseSigner() : key_(std::make_unique<Key>()) {
  key_->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  std::size_t size = public_key_.size();
  // The call reads the buffer's capacity from `size` and writes back the length it used, so the
  // last test confirms that the array was filled.
  if (key_->pkey == nullptr || EVP_PKEY_get_raw_public_key(key_->pkey, public_key_.data(), &size) != 1 ||
      size != public_key_.size()) {
    throw std::runtime_error("could not make an Ed25519 test key");
  }
}

// Defaulted here because deleting `key_` needs the complete Key type, which the header merely
// declares.
ReleaseSigner::~ReleaseSigner() = default;

std::string ReleaseSigner::sign(std::string_view message) const {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::string signature(64, '\0');
  std::size_t size = signature.size();
  // Ed25519 does its own hashing, so no digest is named and the message is signed in one call.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey) != 1 ||
      EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                     reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1) {
    throw std::runtime_error("could not sign with the Ed25519 test key");
  }
  signature.resize(size);
  return signature;
}

}  // namespace tervane_testkit
