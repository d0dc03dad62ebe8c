/*
 * Builds the part of the home page below the attention list: the places a player can go back to
 * and the play record of the current game. The entry point is home_sections, which returns null
 * unless the loaded places belong to the game on show, then turns each place into a row with a
 * cover and an enter key. A click hands the game and a target made by place_target to the caller's
 * callback. The widgets work on copies of what they need, so the places and cards may change after
 * the call.
 */
#include "tervane_ui/home/sections.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_ui/home/render.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/places.hpp"

namespace tervane_ui::home::sections {
namespace {

constexpr std::uint64_t seconds_per_hour = 3600;

QWidget* cover_of(const live::Place& place, std::uint8_t loader, const kit::KitColors& colors) {
  // The loader colours the covers of worlds only; a server uses palette 0 whatever the game's
  // loader is.
  const std::uint8_t palette = std::holds_alternative<live::WorldPlace>(place.kind) ? loader : 0;
  if (const auto* icon = std::get_if<std::filesystem::path>(&place.picture)) {
    return places::file_cover(*icon, place.cover_seed, palette, colors);
  }
  // Stays empty when the place has neither a file nor an image, and the tile then has just the
  // seed and palette to go by.
  std::optional<QImage> picture;
  if (const auto* image = std::get_if<QImage>(&place.picture)) picture = *image;
  return kit::cover_tile(std::move(picture), place.cover_seed, palette, colors);
}

QLabel* styled_label(std::string_view text, float size, int weight, theme::spec::Color colour) {
  QLabel* label = kit::text_label(text, kit::ui_font(size, weight), colour);
  label->setWordWrap(true);
  return label;
}

QWidget* empty_places(const kit::KitColors& colors) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("home-places-empty"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(14, 11, 14, 11);
  line->setSpacing(static_cast<int>(kit::rem(0.75f)));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(styled_label(i18n::text("home-places-empty"), kit::rem(0.875f), 500, colors.ink));
  texts->addWidget(styled_label(i18n::text("home-places-empty-help"), kit::rem(0.75f), 400, colors.muted));
  line->addLayout(texts, 1);
  return row;
}

// Takes the body into the new section. The stretch at the end keeps label and body at the top when
// the neighbouring section is taller.
QWidget* labelled(std::string_view label, QWidget* body, const kit::KitColors& colors) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  column->addWidget(render::body_label(label, colors.muted));
  column->addWidget(body);
  column->addStretch(1);
  return section;
}

}  // namespace

std::vector<kit::Reading> record_readings(const live::HomePlaces& places) {
  kit::Reading played{.label = std::string(i18n::text("home-record-play-time")), .value = 0, .cells = 0, .unit = {}};
  // Whole units, rounded down, with the switch at one hour: 3599 seconds read 59 MIN, 3600 read 1
  // H and 7199 still 1 H. Minutes stay below 60, so two cells are enough.
  if (places.play_seconds < seconds_per_hour) {
    played.value = places.play_seconds / 60;
    played.cells = 2;
    played.unit = "MIN";
  } else {
    played.value = places.play_seconds / seconds_per_hour;
    played.cells = 4;
    played.unit = "H";
  }
  return {
      played,
      {.label = std::string(i18n::text("home-record-worlds")), .value = places.world_count, .cells = 3, .unit = {}},
      {.label = std::string(i18n::text("home-record-servers")), .value = places.server_count, .cells = 3, .unit = {}},
  };
}

tervane_core::settings::QuickPlay place_target(const live::Place& place) {
  if (const auto* world = std::get_if<live::WorldPlace>(&place.kind)) {
    return tervane_core::settings::QuickPlayWorld{world->world.folder};
  }
  // A place is either a world or a server; std::get throws if the kind is neither, so a new kind
  // needs its own branch here.
  return tervane_core::settings::QuickPlayServer{std::get<live::ServerPlace>(place.kind).server.ip};
}

// The index names the row, and for a server is also passed to server_item. A null action leaves
// the row without a key.
QWidget* place_item(std::size_t index, const live::Place& place, std::uint8_t loader, const kit::KitColors& colors,
                    std::uint64_t now, QWidget* action) {
  kit::Item item = [&] {
    if (const auto* world = std::get_if<live::WorldPlace>(&place.kind)) {
      return places::world_item(world->world, false, colors, now);
    }
    const auto& server = std::get<live::ServerPlace>(place.kind);
    return places::server_item(index, server.server, server.state, colors);
  }();
  item.lead(cover_of(place, loader, colors));
  if (action != nullptr) item.actions(action);
  // Rendering consumes the item, so the cover and the action have to be set before this step.
  QWidget* shown = std::move(item).render(colors);
  shown->setObjectName(QStringLiteral("home-place-%1").arg(index));
  return shown;
}

QWidget* home_sections(const std::optional<live::HomePlaces>& places, std::span<const live::LibraryCard> cards,
                       const presentation::HomePresentation& home, bool can_start, const EnterPlace& enter,
                       const kit::KitColors& colors, std::uint64_t now) {
  const auto game = home.game();
  const bool with_game = std::holds_alternative<presentation::Continue>(home.state) ||
                         std::holds_alternative<presentation::Launching>(home.state) ||
                         std::holds_alternative<presentation::Playing>(home.state) ||
                         std::holds_alternative<presentation::Failed>(home.state);
  // Places may still be missing or belong to the game shown before; comparing the ids keeps one
  // game's places from appearing under another. The checks also come before each optional is read.
  if (!with_game || !game || !places || places->instance_id != *game) return nullptr;

  auto* sections = new QWidget;
  sections->setObjectName(QStringLiteral("home-sections"));
  auto* row = new QHBoxLayout(sections);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(kit::rem(1.5f)));

  // Three cases follow from the counts and the list: nothing counted shows the empty hint, listed
  // places show rows, and a count without listed places leaves the list out and shows the record
  // alone.
  const bool has_any = places->world_count > 0 || places->server_count > 0;
  QWidget* list = nullptr;
  if (!has_any) {
    list = kit::panel_list({empty_places(colors)}, colors);
  } else if (!places->places.empty()) {
    // A game without a card in the library falls back to loader 0.
    const auto card = std::ranges::find(cards, *game, &live::LibraryCard::id);
    const auto loader = card == cards.end() ? std::uint8_t{0} : static_cast<std::uint8_t>(card->loader);
    std::vector<QWidget*> rows;
    for (std::size_t i = 0; i < places->places.size(); ++i) {
      const live::Place& place = places->places[i];
      // Captures the callback, game and target by value, because the click comes after this
      // function and its references are gone. An empty callback makes the click do nothing.
      auto on_click = [enter, game = *game, target = place_target(place)] {
        if (enter) enter(game, target);
      };
      // When no game can be started the key stays in its row but is disabled, so the rows keep
      // their layout.
      auto* key = new key::KeyButton(
          kit::ghost(QStringLiteral("home-place-enter-%1").arg(i).toStdString(), i18n::text("home-place-enter"),
                     std::move(on_click))
              .disabled(!can_start));
      rows.push_back(place_item(i, place, loader, colors, now, key));
    }
    list = kit::panel_list(rows, colors);
  }
  if (list != nullptr) {
    QWidget* continued = labelled(i18n::text("home-continued"), list, colors);
    continued->setObjectName(QStringLiteral("home-continued"));
    // Takes the spare width with stretch 1, while the record beside it has 0.
    row->addWidget(continued, 1);
  }
  auto* record = new kit::RecordDisplay("home-record", record_readings(*places));
  QWidget* record_section = labelled(i18n::text("home-record"), record, colors);
  record_section->setObjectName(QStringLiteral("home-record-section"));
  row->addWidget(record_section, 0);
  // With no list to take the spare width, the stretch does so and keeps the record at the start of
  // the row.
  if (list == nullptr) row->addStretch(1);
  return sections;
}

}  // namespace tervane_ui::home::sections
