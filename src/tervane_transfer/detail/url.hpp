#pragma once
// URL parsing through curl's URL API, shared by the transports.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_transfer::detail {

struct ParsedUrl {
  std::string scheme;  // lower case
  std::optional<std::string> host;
  std::string path;  // percent-decoded
};

// Gives the parser's error text on failure.
[[nodiscard]] std::expected<ParsedUrl, std::string> parse_url(std::string_view text);

}  // namespace tervane_transfer::detail
