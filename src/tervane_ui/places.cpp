/*
 * Builds the list items for worlds and servers and the cover picture for an icon file. World items
 * collect their tags from world_tags(), which in turn asks world_mode(). Server items depend on
 * the latest known state: without one, or when offline, they stop at a status line. The functions
 * keep no state of their own, and times, colours and server states are passed in.
 */
#include "tervane_ui/places.hpp"

#include <QPainter>

#include "tervane_ui/cover/cover.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/motd.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/pictures/picture_view.hpp"

namespace tervane_ui::places {

using tervane_core::worlds::multiplayer::ServerEntry;
using tervane_core::worlds::WorldInfo;

// Hardcore is checked first and hides the game type. A missing or unknown type gives no value, so
// the world simply gets no mode tag.
std::optional<std::string> world_mode(const WorldInfo& world) {
  if (world.hardcore) return std::string(i18n::text("world-mode-hardcore"));
  if (!world.game_type) return std::nullopt;
  switch (*world.game_type) {
    case 0: return std::string(i18n::text("world-mode-survival"));
    case 1: return std::string(i18n::text("world-mode-creative"));
    case 2: return std::string(i18n::text("world-mode-adventure"));
    case 3: return std::string(i18n::text("world-mode-spectator"));
    default: return std::nullopt;
  }
}

std::vector<std::pair<std::string, kit::TagKind>> world_tags(const WorldInfo& world) {
  std::vector<std::pair<std::string, kit::TagKind>> tags;
  if (auto mode = world_mode(world)) tags.emplace_back(std::move(*mode), kit::TagKind::Solid);
  if (world.allow_commands) tags.emplace_back(std::string(i18n::text("world-cheats")), kit::TagKind::Plain);
  if (world.version) tags.emplace_back(*world.version, kit::TagKind::Plain);
  return tags;
}

kit::Item world_item(const WorldInfo& world, bool playing, const kit::KitColors& colors, std::uint64_t now) {
  kit::Item item(world.name);
  // The folder is noted only when it differs from the name, to avoid showing the same text twice.
  if (world.folder != world.name) item.note(world.folder);
  // Damage takes precedence: an unreadable world is not marked as playing even when playing is
  // true.
  if (world.unreadable) {
    item.status(std::string(i18n::text("instance-world-damaged")), kit::Tone::Fault);
  } else if (playing) {
    item.status(std::string(i18n::text("instance-world-playing")), kit::Tone::Live);
  }
  for (auto& [text, kind] : world_tags(world)) item.tag(std::move(text), kind);
  if (world.last_played && *world.last_played > 0) {
    // last_played is divided from milliseconds to seconds to match now: 90,500 becomes 90. Zero
    // and negative values were filtered out above, since a negative one would turn into a huge
    // unsigned number.
    const auto then = static_cast<std::uint64_t>(*world.last_played / 1000);
    item.reading(kit::reading(live::relative_time(then, now).text(), colors));
  }
  return item;
}

kit::Item server_item(std::uint64_t index, const ServerEntry& server, const std::optional<live::ServerState>& state,
                      const kit::KitColors& colors) {
  kit::Item item(server.name);
  item.note(server.ip);
  // Stays null both without a state and when offline. The offline case is handled first, so a null
  // further down means the server is still being checked.
  const auto* online = state ? std::get_if<live::Online>(&*state) : nullptr;
  if (state && std::holds_alternative<live::Offline>(*state)) {
    item.status(std::string(i18n::text("instance-server-offline")), kit::Tone::Idle);
    return item;
  }
  if (online == nullptr) {
    item.status(std::string(i18n::text("instance-server-checking")), kit::Tone::Idle);
    return item;
  }
  const auto& status = online->status;
  if (status.version_name) item.tag(*status.version_name, kit::TagKind::Plain);
  const bool counted = status.players_online.has_value();
  if (counted) {
    std::optional<std::uint64_t> most;
    // The maximum is optional on its own, so a server may report a player count without a limit.
    if (status.players_max) most = *status.players_max;
    item.reading(kit::count_of(*status.players_online, most, colors));
  }
  if (status.ping_ms) item.reading(kit::signal(index, *status.ping_ms, colors));
  if (!counted && !status.ping_ms) {
    // The plain online status only stands in when there is neither a player count nor a ping to
    // show that the server answered.
    item.status(std::string(i18n::text("instance-server-online")), kit::Tone::Ok);
  }
  // A null result adds no detail line.
  if (QWidget* motd = kit::motd::motd_text(status.motd, colors)) item.detail(motd);
  return item;
}

QWidget* file_cover(const std::filesystem::path& icon, std::uint32_t seed, std::uint8_t palette,
                    const kit::KitColors& colors) {
  constexpr int edge = 48;
  auto* view = new pictures::PictureView(&pictures::caches().standard(), pictures::Source::file(icon.string()));
  view->setFixedSize(edge, edge);
  view->set_radius(3);
  view->set_cover(true);
  // The same generated cover as a tile without a picture.
  auto fallback = [seed, palette, colors, view](QPainter& painter, const QRect& box) {
    const theme::spec::Rgb ground = theme::spec::to_rgb(colors.display);
    // The palette number carries two choices: the remainder by 5 picks the palette and the
    // quotient, modulo 4, the accent. 13 gives palette 3 and accent 2, and 20 is back at 0 and 0.
    const cover::Params params{.seed = seed,
                               .palette = static_cast<std::uint8_t>(palette % 5),
                               .accent = static_cast<std::uint8_t>((palette / 5) % 4),
                               .background = {ground.r, ground.g, ground.b},
                               .background_alpha = colors.display.a,
                               .fade = 0,
                               .fade_left = 0};
    painter.save();
    painter.setClipPath(kit::rounded(QRectF(box), 3));
    painter.fillRect(box, kit::qcolor(colors.display));
    // The captured view pointer stays valid because the function is stored inside that same view.
    // The pixel ratio is read at paint time, so it follows the view to another screen.
    cover::paint(painter, QRectF(box), params, static_cast<float>(view->devicePixelRatioF()));
    painter.restore();
  };
  view->set_fallback(fallback);
  // Loading and failure use the same drawing, so the cover does not change when a missing file
  // turns from one into the other.
  view->set_loading(fallback);
  return view;
}

}  // namespace tervane_ui::places
