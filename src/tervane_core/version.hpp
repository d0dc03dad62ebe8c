// The launcher's own name and version, as release notes, user agents and the launch context
// name them. They are written once, in tervane_minecraft/launcher_identity.hpp, which the
// launch context below the core needs too.
#pragma once

#include <string>

#include "tervane_minecraft/launcher_identity.hpp"

namespace tervane_core {

using tervane_minecraft::launcher_name;
using tervane_minecraft::launcher_version;

// "Tervanex/0.2.4": the user agent of every request the launcher makes.
inline std::string user_agent() {
  std::string text(launcher_name);
  text += '/';
  text += launcher_version;
  return text;
}

}  // namespace tervane_core
