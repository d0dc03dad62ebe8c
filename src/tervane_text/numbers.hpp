#pragma once
// Numbers written as text in headers and documents.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tervane_text {

// A whole decimal number with an optional leading '+', and nothing else: no spaces, no sign
// '-', no overflow.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text) noexcept;
// A whole decimal number with one optional leading '+' or '-', and nothing else: no spaces,
// no fraction, nothing outside the signed 64-bit range.
std::optional<std::int64_t> signed_decimal(std::string_view text) noexcept;

}  // namespace tervane_text
