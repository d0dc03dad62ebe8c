// Fuzz target of the check of the checksum list's signature: list and signature come from a
// server. The target signs with a fixed test key of its own (its public half below) and holds
// the check to: only the exact signed bytes with the 64-byte signature verify under that key, a
// signature or list changed in any way never does, nothing verifies under the release key, and
// every refusal has a message. The first byte chooses (modulo three) how the rest is read:
//   0: a length byte, that many signature bytes, then the list;
//   1: two bytes saying how to damage it, then the list, which the target signs itself;
//   2: a 32-byte key, a 64-byte signature, then the list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tervane_io/crypto_library.hpp"
#include "tervane_updater/signature.hpp"

namespace fuzz_targets {
namespace signature_fuzz_parts {

namespace tu = tervane_updater;

// A throw-away Ed25519 key made for this target; it signs nothing else.
constexpr std::string_view test_private_key =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIK0+3GhJikCDvOb4oyxBmWTR9q0f2WjriXuFoOgYjpRo\n"
    "-----END PRIVATE KEY-----\n";
constexpr tu::PublicKey test_public_key = {
    0x66, 0xfb, 0x26, 0xf6, 0x61, 0x8e, 0x5e, 0xf2, 0x1d, 0x9b, 0x94, 0x72, 0xaf, 0xd0, 0x3b, 0x2d,
    0xd8, 0xec, 0x70, 0x0e, 0x9c, 0xc5, 0x5c, 0xb8, 0x8a, 0x26, 0xa1, 0x64, 0xa0, 0xd2, 0xdf, 0xa7,
};

EVP_PKEY* private_key() {
  static EVP_PKEY* const key = [] {
    const auto& library = tervane_io::crypto_library();
    if (!library) std::abort();
    const tervane_io::CryptoLibrary& crypto = **library;
    BIO* bio = crypto.BIO_new_mem_buf(test_private_key.data(), static_cast<int>(test_private_key.size()));
    if (bio == nullptr) std::abort();
    EVP_PKEY* read = crypto.PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    crypto.BIO_free(bio);
    if (read == nullptr) std::abort();
    return read;
  }();
  return key;
}

std::string sign(std::string_view message) {
  EVP_PKEY* key = private_key();
  const tervane_io::CryptoLibrary& crypto = tervane_io::loaded_crypto();
  std::unique_ptr<EVP_MD_CTX, decltype(crypto.EVP_MD_CTX_free)> context(crypto.EVP_MD_CTX_new(),
                                                                        crypto.EVP_MD_CTX_free);
  std::string signature(64, '\0');
  std::size_t size = signature.size();
  if (!context || crypto.EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
      crypto.EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
      size != 64) {
    std::abort();
  }
  return signature;
}

// Whether the pair verifies under `key`; a refusal must say why.
bool verifies(std::string_view message, std::string_view signature, const tu::PublicKey& key) {
  const auto checked = tu::verify_signature(message, signature, key);
  if (!checked && checked.error().empty()) std::abort();
  return checked.has_value();
}

// Never under the release key: its private half is not here.
void check_refused_by_release_key(std::string_view message, std::string_view signature) {
  if (verifies(message, signature, tu::release_public_key())) std::abort();
}

void check_raw(std::string_view rest) {
  if (rest.empty()) return;
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]), rest.size() - 1);
  const std::string_view signature = rest.substr(1, length);
  const std::string_view message = rest.substr(1 + length);
  // Ed25519 signatures are deterministic and OpenSSL takes only the canonical encoding, so the
  // one signature that verifies is the one the key makes.
  const bool expected = signature.size() == 64 && signature == sign(message);
  if (verifies(message, signature, test_public_key) != expected) std::abort();
  check_refused_by_release_key(message, signature);
}

void check_damaged(std::string_view rest) {
  if (rest.size() < 2) return;
  const auto how = static_cast<std::uint8_t>(rest[0]);
  const auto where = static_cast<std::uint8_t>(rest[1]);
  const std::string message(rest.substr(2));
  const std::string signature = sign(message);
  if (!verifies(message, signature, test_public_key)) std::abort();
  check_refused_by_release_key(message, signature);

  std::string changed_message = message;
  std::string changed_signature = signature;
  const auto bit = static_cast<char>(1u << (how % 8));
  switch ((how / 8) % 6) {
    case 0: changed_signature[where % 64] = static_cast<char>(changed_signature[where % 64] ^ bit); break;
    case 1:
      if (message.empty()) return;
      changed_message[where % message.size()] = static_cast<char>(changed_message[where % message.size()] ^ bit);
      break;
    case 2: changed_message.push_back(static_cast<char>(where)); break;
    case 3:
      if (message.empty()) return;
      changed_message.erase(where % message.size(), 1);
      break;
    case 4: changed_signature.resize(where % 64); break;
    default: changed_signature.push_back(static_cast<char>(where)); break;
  }
  if (verifies(changed_message, changed_signature, test_public_key)) std::abort();
}

void check_other_key(std::string_view rest) {
  if (rest.size() < 32 + 64) return;
  tu::PublicKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(rest[i]);
  const std::string_view signature = rest.substr(32, 64);
  const std::string_view message = rest.substr(32 + 64);
  // Any 32 bytes as a key, a point or not: an answer either way, and the same one twice.
  const bool first = verifies(message, signature, key);
  if (verifies(message, signature, key) != first) std::abort();
  if (key == test_public_key && first != (signature == sign(message))) std::abort();
  check_refused_by_release_key(message, signature);
}

}  // namespace signature_fuzz_parts

int signature_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace signature_fuzz_parts;
  if (size == 0) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0: check_raw(rest); break;
    case 1: check_damaged(rest); break;
    default: check_other_key(rest); break;
  }
  return 0;
}

}  // namespace fuzz_targets
