#include "tervane_ui/features/game/dispatch.hpp"

#include <utility>

namespace tervane_ui::features::game {

namespace {

namespace fs = std::filesystem;
namespace intent = instance_detail::intent;

bool plain_name(const fs::path& part) { return !part.empty() && part != "." && part != ".."; }

}  // namespace

std::optional<fs::path> reveal_path(const fs::path& game, std::string_view relative) {
  const fs::path path(relative);
  if (path.has_root_name() || path.has_root_directory()) return std::nullopt;
  fs::path out = game;
  for (const fs::path& part : path) {
    if (part.empty()) continue;  // a trailing separator
    if (!plain_name(part)) return std::nullopt;
    out /= part;
  }
  return out;
}

std::optional<fs::path> reveal_content_path(const fs::path& game, std::string_view file, std::uint8_t kind) {
  const fs::path name(file);
  // One plain name, as `Reveal` checks its parts: a row's file name never leaves its folder.
  if (!plain_name(name) || name.has_parent_path() || name.has_root_path()) return std::nullopt;
  switch (kind) {
    case 1: return game / "mods" / name;
    case 2: return game / "resourcepacks" / name;
    case 3: return game / "shaderpacks" / name;
    default: return game / name;
  }
}

void dispatch(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
              instance_detail::InstanceIntent intent, QWidget* /*window*/) {
  std::visit(
      [&]<class I>(I& request) {
        if constexpr (std::is_same_v<I, intent::LoadInstance>) {
          load_instance(work, id, page);
        } else if constexpr (std::is_same_v<I, intent::LoadSection>) {
          load_section(work, id, page, request.section);
        } else if constexpr (std::is_same_v<I, intent::LoadContent>) {
          load_content(work, id, page, static_cast<std::uint8_t>(request.section), 2);
        } else if constexpr (std::is_same_v<I, intent::Reveal>) {
          if (auto path = reveal_path(work.reads->game_folder(id), request.path); path && work.reveal) {
            work.reveal(*path);
          }
        } else if constexpr (std::is_same_v<I, intent::RevealContent>) {
          auto path = reveal_content_path(work.reads->game_folder(id), request.file, request.kind);
          if (path && work.reveal) work.reveal(*path);
        }
        // Every other kind is the shell's, or belongs to a handler still to come.
      },
      static_cast<instance_detail::intent::Variant&>(intent));
}

}  // namespace tervane_ui::features::game
