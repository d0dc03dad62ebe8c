// The checksum list is trusted only with a detached Ed25519 signature ("SHA256SUMS.txt.sig",
// the 64 raw signature bytes) by a key the program holds: TLS alone would let whoever serves
// a release site replace the packages.
//
//   if (auto checked = verify_signature(list, signature, release_public_key()); !checked)
//     return checked.error();   // "the checksum list's signature does not match"
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tervane_updater {

using PublicKey = std::array<std::uint8_t, 32>;

inline constexpr std::string_view signature_name = "SHA256SUMS.txt.sig";

// The release key built into the program. Its private half is kept off this repository; tests
// sign with a key of their own and hand its public half to the client.
const PublicKey& release_public_key();

std::expected<void, std::string> verify_signature(std::string_view message, std::string_view signature,
                                                  const PublicKey& key);

}  // namespace tervane_updater
