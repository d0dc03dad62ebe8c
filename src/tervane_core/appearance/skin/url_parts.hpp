// The parts of an address as the transfer library's URL parser reads them: scheme and host in
// lower case, a default port written out counted as none. Shared by the texture-host check, the skin-site
// addresses and the session reader.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_core::appearance::skin {

struct UrlParts {
  std::string scheme;
  std::string host;
  std::optional<std::string> port;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
  bool user = false;

  // Scheme, host, port when not the default, path, query and fragment.
  std::string text() const;
};

// The parser's own text on failure.
[[nodiscard]] std::expected<UrlParts, std::string> url_parts(std::string_view text);

}  // namespace tervane_core::appearance::skin
