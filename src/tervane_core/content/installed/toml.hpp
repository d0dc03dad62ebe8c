// toml++ as the mod manifest readers include it: where the library checks its own parser's state,
// a failed check throws `TomlCheckFailed` instead of ending the program. A manifest is any mod
// author's text, and some drive the parser where its authors thought it could not go: with
// assertions on that aborted the launcher, and under NDEBUG the check would be an assumption the
// compiler builds on. Every file that includes toml++ includes it through here, so that all see
// the same checks.
#pragma once

#include <stdexcept>

namespace tervane_core::content::installed {

// Thrown where toml++ would assert; a reader takes it for an unreadable manifest. The few checks
// inside functions that cannot throw still end the program, as an assertion did.
class TomlCheckFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] inline void toml_check_failed(const char* check) { throw TomlCheckFailed(check); }

}  // namespace tervane_core::content::installed

#pragma push_macro("NDEBUG")
#undef NDEBUG
#define TOML_ASSERT(expr) ((expr) ? static_cast<void>(0) : ::tervane_core::content::installed::toml_check_failed(#expr))
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")
