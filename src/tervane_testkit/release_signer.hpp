#pragma once
// A throw-away Ed25519 key pair for tests of signed release files: the private half lives only
// in memory for the signer's life.
//
//   tervane_testkit::ReleaseSigner signer;
//   server.serve("/SHA256SUMS.txt.sig", signer.sign(list));
//   options.key = signer.public_key();

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tervane_testkit {

class ReleaseSigner {
 public:
  ReleaseSigner();  // throws std::runtime_error when OpenSSL cannot make a key
  ~ReleaseSigner();
  ReleaseSigner(const ReleaseSigner&) = delete;
  ReleaseSigner& operator=(const ReleaseSigner&) = delete;

  const std::array<std::uint8_t, 32>& public_key() const { return public_key_; }
  // The 64 raw signature bytes.
  std::string sign(std::string_view message) const;

 private:
  struct Key;
  std::unique_ptr<Key> key_;
  std::array<std::uint8_t, 32> public_key_{};
};

}  // namespace tervane_testkit
