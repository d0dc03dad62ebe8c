/*
 * Copies the process's variables into a map and answers lookups from such a map, so later changes
 * to the process environment do not show in it.
 */
#include "tervane_core/platform/environment.hpp"

extern char** environ;

namespace tervane_core::platform {

Environment current_environment() {
  Environment environment;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // Only the first '=' splits: "A=b=c" becomes A with "b=c". For a repeated name emplace keeps
    // the first value.
    environment.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  return environment;
}

std::optional<std::string> variable(const Environment& environment, std::string_view name) {
  auto found = environment.find(name);
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

}  // namespace tervane_core::platform
