// The local texture server's RSA key: created on first use with the operating system's random
// source, kept in the data folder as PKCS#8 PEM with owner-only permissions, and used to sign
// the "textures" property (RSASSA-PKCS1-v1_5 with SHA-1) that the authentication agent checks
// against the published public key.
//
//   auto signer = Signer::load_or_create(layout.skin_server_key(), 2048);  // blocking file work
//   auto signature = (*signer)->sign(value_text);                          // Base64
//
// The private key never leaves this module as text: it is written to its file only, and the
// PEM buffer is wiped when dropped. A signer is immutable and shared between servers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "tervane_core/error.hpp"

namespace tervane_core::appearance::skin {

class Signer {
 public:
  // Reads the key file; when it is missing or holds no RSA private key, makes a new key of
  // `bits` and writes it (through a "pem.part" sibling, mode 0600). Errors are I/O errors.
  [[nodiscard]] static Result<std::shared_ptr<const Signer>> load_or_create(const std::filesystem::path& path,
                                                                            std::size_t bits);
  // `pem`: a PKCS#8 PEM RSA private key.
  [[nodiscard]] static Result<std::shared_ptr<const Signer>> from_private_pem(std::string_view pem);

  ~Signer();
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;

  // The public key in SubjectPublicKeyInfo PEM form, LF line ends.
  const std::string& public_pem() const noexcept { return public_pem_; }
  // The Base64 (padded) signature over `data`; "signature operation failed" should the
  // primitive refuse.
  [[nodiscard]] Result<std::string> sign(std::string_view data) const;

 private:
  struct Key;
  Signer(std::unique_ptr<Key> key, std::string public_pem);
  static Result<std::shared_ptr<const Signer>> from_key(std::unique_ptr<Key> key);

  std::unique_ptr<Key> key_;
  std::string public_pem_;
};

}  // namespace tervane_core::appearance::skin
