#include "tervane_updater/signature.hpp"

#include <memory>

#include "tervane_io/crypto_library.hpp"

namespace tervane_updater {

const PublicKey& release_public_key() {
  static constexpr PublicKey key = {
      0xa8, 0xae, 0x97, 0x13, 0xb4, 0x36, 0x80, 0xb5, 0x62, 0xf4, 0x6c, 0x2e, 0x64, 0xb9, 0x7e, 0x6d,
      0x4c, 0x0f, 0x99, 0x78, 0x72, 0x59, 0xc3, 0x34, 0xb8, 0xa0, 0x41, 0x57, 0x93, 0x4e, 0x87, 0x8a,
  };
  return key;
}

std::expected<void, std::string> verify_signature(std::string_view message, std::string_view signature,
                                                  const PublicKey& key) {
  if (signature.size() != 64) return std::unexpected("the checksum list's signature is not 64 bytes");
  const auto& library = tervane_io::crypto_library();
  if (!library) return std::unexpected(library.error());
  const tervane_io::CryptoLibrary& crypto = **library;
  std::unique_ptr<EVP_PKEY, decltype(crypto.EVP_PKEY_free)> pkey(
      crypto.EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()), crypto.EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(crypto.EVP_MD_CTX_free)> context(crypto.EVP_MD_CTX_new(),
                                                                        crypto.EVP_MD_CTX_free);
  if (!pkey || !context || crypto.EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return std::unexpected("the signature check could not start");
  }
  const int verified =
      crypto.EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                              reinterpret_cast<const unsigned char*>(message.data()), message.size());
  if (verified != 1) return std::unexpected("the checksum list's signature does not match");
  return {};
}

}  // namespace tervane_updater
