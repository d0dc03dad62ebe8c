// The process environment as a value: read once, handed to whatever needs it, so code that
// looks at variables (Java discovery, child programs) can be given a made-up one in tests.
//
//   auto env = platform::current_environment();
//   auto locator = JavaLocator::standard(host, home, data_root, env);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tervane_core::platform {

// Variable name to value, in name order.
using Environment = std::map<std::string, std::string, std::less<>>;

// A copy of this process's environment.
Environment current_environment();

// The variable's value when it is set (also when it is set to the empty text).
std::optional<std::string> variable(const Environment& environment, std::string_view name);

}  // namespace tervane_core::platform
