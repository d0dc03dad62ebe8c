#pragma once
// For tests: bodies to serve and their digests.

#include <cstddef>
#include <string>
#include <string_view>

#include "tervane_transfer/files.hpp"

namespace tervane_transfer::testing {

// Text that does not repeat within a piece, so a byte written at the wrong offset shows.
inline std::string pattern(std::size_t size, int seed = 0) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251 + seed) % 26);
  return text;
}

inline std::string sha1(std::string_view bytes) {
  auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha1);
  hasher.update(bytes);
  return std::move(hasher).finish_hex();
}

}  // namespace tervane_transfer::testing
