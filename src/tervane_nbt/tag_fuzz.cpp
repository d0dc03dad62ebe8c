// Fuzz target of the tag reader: any input must parse or fail cleanly, whatever parses must
// survive a write and a second read unchanged, and the in-place index must fail exactly where
// the tree reader fails.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/view.hpp"
#include "tervane_nbt/writer.hpp"

namespace fuzz_targets {

int tag_fuzz(const std::uint8_t* data, std::size_t size) {
  {
    tervane_nbt::DocumentView view;
    auto indexed = view.index(std::span(data, size));
    auto plain = tervane_nbt::parse(std::span(data, size));
    if (indexed.has_value() != plain.has_value() || (!plain && indexed.error() != plain.error())) {
      std::abort();
    }
  }
  auto tag = tervane_nbt::parse_maybe_gzip(std::span(data, size));
  if (!tag) {
    (void)tag.error().message();
    return 0;
  }
  (void)tag->at({"Data", "version"});
  auto bytes = tervane_nbt::to_bytes(*tag);
  auto again = tervane_nbt::parse(bytes);
  // A tree that was read has homogeneous lists and valid text, so writing is stable from the
  // first write on. Bytes are compared rather than trees so that NaN floats compare equal.
  if (!again || tervane_nbt::to_bytes(*again) != bytes) {
    std::abort();
  }
  return 0;
}

}  // namespace fuzz_targets
