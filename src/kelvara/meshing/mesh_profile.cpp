/*
 * Settles once whether timing is on and, when it is, builds each tab-separated line in full before
 * writing it.
 */
#include "kelvara/meshing/mesh_profile.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tervane_text/utf8.hpp"

namespace kelvara::meshing {

bool profiling() {
  // A function-local static is initialised once even when threads arrive together, so changing the
  // variable after the first call has no effect.
  static const bool enabled = [] {
    const char* value = std::getenv("KELVARA_MESH_PROFILE");
    return value != nullptr && tervane_text::is_valid_utf8(value);
  }();
  return enabled;
}

void profile_line(std::string_view label, std::chrono::steady_clock::time_point since) {
  if (!profiling()) return;
  auto elapsed = std::chrono::steady_clock::now() - since;
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  std::string line = "PROFILE\t";
  line.append(label);
  line += '\t';
  line += std::to_string(static_cast<unsigned long long>(micros < 0 ? 0 : micros));
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace kelvara::meshing
