#include "kelvara/dataconverter/registry.hpp"

namespace kelvara::dataconverter::registry {

// The per-version converter modules of this program enter here: each module's registration
// operation under its data version, and the callbacks the build registers for the versions
// without a module. None are carried yet, so the registry holds the build's own registrations.
const VersionModules& installed_modules() {
  static const VersionModules modules;
  return modules;
}

}  // namespace kelvara::dataconverter::registry
