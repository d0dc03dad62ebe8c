// Files built into the program (theme files, text catalogues, icons, typefaces), generated at
// build time from the source folders by cmake/embed_files.cmake. The bytes live as long as the
// program; `text()` views them as UTF-8 text without copying.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tervane_ui::embedded {

struct File {
  std::string_view path;  // relative to its group's folder, with forward slashes
  std::span<const std::byte> bytes;

  std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// theme/builtin/*.json, in catalogue order.
std::span<const File> theme_files();
// i18n/<language>/tervane-ui.ftl.
std::span<const File> catalog_files();
// assets/: icons/<set>/<name>.svg and fonts/*.
std::span<const File> asset_files();
// assets/map_icons/<key>.png, the world map's 40 icon pictures.
std::span<const File> map_icon_files();

}  // namespace tervane_ui::embedded
