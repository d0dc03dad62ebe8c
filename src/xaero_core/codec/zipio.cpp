/*
 * Turns the bytes of a region file into plain region data. Input that does not start like a zip is
 * copied as it is; otherwise one entry is chosen, its declared size checked and its content read
 * in steps up to a cap. A failure at any stage returns an error and none of the bytes read so far.
 */
#include "xaero_core/codec/zipio.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "tervane_archive/zip.hpp"

namespace xaero_core::codec {
namespace {

constexpr std::string_view kEntryName = "region.xaero";
constexpr std::size_t kReadStep = 64 * 1024;

}  // namespace

std::expected<std::vector<std::uint8_t>, CodecError> read_region_container(std::span<const std::uint8_t> file) {
  if (file.empty()) {
    return std::vector<std::uint8_t>{};
  }
  // Longer data that starts with "PK" but is no zip ends as a container error, not as raw data.
  if (file.size() < 4 || file[0] != 'P' || file[1] != 'K') {
    if (file.size() > kMaxRegionData) {
      return std::unexpected(CodecError::too_large(file.size()));
    }
    return std::vector<std::uint8_t>(file.begin(), file.end());
  }

  auto archive = tervane_archive::zip::Reader::open_bytes(file);
  if (!archive) {
    return std::unexpected(CodecError::container(std::move(archive.error().text)));
  }
  if (archive->count() == 0) {
    return std::unexpected(CodecError::container("empty zip container"));
  }
  // The entry named "region.xaero" (its name read as UTF-8 when valid, else CP437), else the first.
  const std::uint64_t index = archive->find(kEntryName).value_or(0);
  auto info = archive->entry(index);
  if (!info) {
    return std::unexpected(CodecError::container(std::move(info.error().text)));
  }
  // Checked before the reserve below, so a huge declared size allocates nothing.
  if (info->size > kMaxRegionData) {
    return std::unexpected(CodecError::too_large(info->size));
  }

  // No password is given, so an encrypted entry fails to open here.
  auto entry = archive->open_entry(index);
  if (!entry) {
    return std::unexpected(CodecError::container(std::move(entry.error().text)));
  }
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(info->size));
  // One byte above the limit, so that too much data shows as 67,108,865 bytes while the buffer
  // stays bounded.
  const std::size_t cap = kMaxRegionData + 1;
  for (;;) {
    const std::size_t want = std::min(kReadStep, cap - out.size());
    if (want == 0) {
      break;
    }
    const std::size_t at = out.size();
    out.resize(at + want);
    const auto got = entry->read(std::span(out.data() + at, want));
    if (!got) {
      return std::unexpected(CodecError::container(std::move(got.error().text)));
    }
    // A read may return less than asked, so the unused tail is cut off before the next step
    // appends.
    out.resize(at + *got);
    if (*got == 0) {
      break;
    }
  }
  if (out.size() > kMaxRegionData) {
    return std::unexpected(CodecError::too_large(out.size()));
  }
  return out;
}

}  // namespace xaero_core::codec
