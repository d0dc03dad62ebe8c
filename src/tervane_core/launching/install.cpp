#include "tervane_core/launching/install.hpp"

namespace tervane_core::launching {

std::string loader_text(instances::Loader loader, const std::optional<std::string>& version) {
  std::string text(instances::display_name(loader));
  if (version) text += ' ' + *version;
  return text;
}

}  // namespace tervane_core::launching
