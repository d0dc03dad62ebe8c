#pragma once
// The bytes of codec/legacy_blocks.xlb1, compiled into the library by CMake.

#include <cstdint>
#include <span>

namespace xaero_core::codec::legacy::detail {

std::span<const std::uint8_t> embedded_legacy_blocks();

}  // namespace xaero_core::codec::legacy::detail
