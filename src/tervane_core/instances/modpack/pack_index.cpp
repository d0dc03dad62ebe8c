#include "tervane_core/instances/modpack/pack_index.hpp"

#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::instances::modpack {

namespace {

// Invalid UTF-8 counts as a control character: such a name cannot be shown or kept safely.
bool has_control(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = 0;
    const std::size_t length = tervane_text::decode_at(text, at, c);
    if (length == 0 || tervane_text::is_control(c)) return true;
    at += length;
  }
  return false;
}

}  // namespace

bool is_safe_relative(std::string_view path) noexcept {
  if (path.empty() || path.front() == '/') return false;
  if (path.find_first_of(":\\") != std::string_view::npos || has_control(path)) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool is_safe_file_name(std::string_view name) noexcept {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/:\\") != std::string_view::npos || has_control(name)) return false;
  return tervane_text::trim(name).size() == name.size();
}

}  // namespace tervane_core::instances::modpack
