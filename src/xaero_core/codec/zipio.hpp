#pragma once
// The container of a Xaero region file: a zip holding "region.xaero" (or, failing that name, its
// first entry), or the region data itself when the bytes are not a zip. Capped at 64 MiB of
// region data: raw input, declared entry size and bytes inflated are each checked.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "xaero_core/codec/error.hpp"

namespace xaero_core::codec {

[[nodiscard]] std::expected<std::vector<std::uint8_t>, CodecError> read_region_container(
    std::span<const std::uint8_t> file);

}  // namespace xaero_core::codec
