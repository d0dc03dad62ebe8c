/*
 * Opens the frame shared by the baked files in two steps that a caller runs in order:
 * decompress_file unpacks the zstd stream under a cap, then check_header tests the magic and
 * format number at the front of the content. The caller skips the header itself and can view the
 * rest through as_text. Failures come back as ContainerError values.
 */
#include "tervane_block_assets/detail/framed_file.hpp"

#include <cstring>
#include <string>

#include "tervane_block_assets/detail/zstd.hpp"

namespace tervane_block_assets::detail {

std::expected<std::vector<std::uint8_t>, ContainerError> decompress_file(std::span<const std::uint8_t> bytes,
                                                                         std::size_t cap, std::string_view too_large) {
  // A failure to set up the decompressor is reported as Io, while a stream that zstd cannot read
  // is taken as a sign that this is no baked file.
  auto content = decompress_capped(bytes, cap);
  if (!content) {
    if (content.error().create) return std::unexpected(ContainerError::io(content.error().message));
    return std::unexpected(ContainerError::not_baked());
  }
  // The decompressor stops at cap + 1 bytes, so that one extra byte tells an oversized stream from
  // one of exactly cap bytes.
  if (content->size() > cap) return std::unexpected(ContainerError::damaged(std::string(too_large)));
  return std::move(*content);
}

std::expected<void, ContainerError> check_header(std::span<const std::uint8_t> content, std::string_view magic,
                                                 std::size_t header_size) {
  // The size test must come first, as it keeps memcmp and the version read inside the content. For
  // that, header_size has to cover the magic and four version bytes, as in 8 + 4 = 12.
  if (content.size() < header_size || std::memcmp(content.data(), magic.data(), magic.size()) != 0)
    return std::unexpected(ContainerError::not_baked());
  std::uint32_t version = read_u32_le(content.data() + magic.size());
  if (version != 1) return std::unexpected(ContainerError::unknown_format(version));
  return {};
}

// The view borrows the bytes and must not outlive them.
std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tervane_block_assets::detail
