/*
 * Draws the presets tab from a snapshot of the library's inputs: an error notice, an empty notice,
 * or a list of presets beside the details of the chosen one. `presets` picks the state and
 * `chosen` the preset; `list_item` and `detail` build the two panes, sharing `users` and
 * `shared_count` so that their figures agree. Nothing is changed here: clicks go out through
 * `ctx.choose`, or as intents through `ctx.send`. Handlers copy the callbacks and ids they need,
 * since a widget lives longer than the call that drew it.
 */
#include "tervane_ui/features/library/presets_view.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/game_settings/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/instance_detail/settings/groups.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::library::presets_view {

namespace presets_drawing {

namespace ask = game_settings::preset_intent;
using game_settings::presentation::GameStatus;

// Rows report and name themselves by this id, with negative ids turned into 0: -3 gives 0, 4 stays
// 4. The requests sent from the details keep the preset's real id.
std::int64_t shown_id(std::int64_t id) { return id < 0 ? 0 : id; }

// Wraps a request as a click handler. Both the callback and the request are copied into it, so it
// does not depend on the drawing context, and with an empty callback the click does nothing.
std::function<void()> sending_preset(const SendLive& send, ask::PresetIntent request) {
  return [send, request = std::move(request)] {
    if (send) send(live::LiveIntent(live::intent::Preset{.request = request}));
  };
}

// Both counts are passed to each message, so a text can use either. They are cast to signed
// 64-bit, giving the formatter one integer type whatever the platform's size_t.
std::string counted(std::string_view id, std::size_t options, std::size_t games) {
  return i18n::current_loader().format(
      id, {{"options", static_cast<std::int64_t>(options)}, {"games", static_cast<std::int64_t>(games)}});
}

// One game in need is enough to light the preset's lamp in the list; with no games the answer is
// false.
bool needs_attention(const std::vector<const GameSettingsView*>& games) {
  return std::ranges::any_of(games,
                             [](const GameSettingsView* view) { return game_settings::presentation::game_status(*view).attention; });
}

// A list row: the whole row is the click target; the chosen one is drawn on the panel tone.
class ListItem final : public QWidget {
 public:
  ListItem(bool chosen, std::function<void()> on_click) : chosen_(chosen), on_click_(std::move(on_click)) {
    // With this attribute Qt repaints the row when the pointer enters or leaves. Without it the
    // `underMouse` test in `paintEvent` could show an outdated state.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A row that is neither chosen nor hovered paints nothing, so the page behind it shows
    // through.
    if (!chosen_ && !underMouse()) return;
    const kit::Body colors = kit::body();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kit::qcolor(chosen_ ? colors.panel : colors.panel.with_alpha(0.5f)));
    // The half-pixel inset keeps the antialiased edge inside the widget, where it is not clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (chosen_) {
      painter.setBrush(kit::qcolor(colors.orange));
      // The accent bar is drawn after the panel so that it lies on top. It stops 8 pixels short of
      // both ends: in a row 48 high it runs from 8 to 40.
      painter.drawRoundedRect(QRectF(0, 8, 3, height() - 16), 1.5, 1.5);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The click counts on release and only inside the row, so pressing and then dragging off
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }

 private:
  bool chosen_;
  std::function<void()> on_click_;
};

// Builds one row of the list: the name, a line with the number of shared options and of games, and
// a lamp if one of those games needs attention. The click handler keeps its own copy of the
// callback and the id.
QWidget* list_item(const SettingsPreset& preset, bool is_chosen, const Ctx& ctx) {
  const kit::Body colors = kit::body();
  const auto games = users(preset, ctx.inputs.game_settings);
  auto* item = new ListItem(is_chosen, [choose = ctx.choose, id = shown_id(preset.id)] {
    if (choose) choose(id);
  });
  item->setObjectName(qs("preset-item-" + std::to_string(shown_id(preset.id))));
  auto* line = kit::row_layout(item, static_cast<int>(kit::rem(0.5f)));
  line->setContentsMargins(static_cast<int>(kit::rem(0.75f)), static_cast<int>(kit::rem(0.5f)),
                           static_cast<int>(kit::rem(0.75f)), static_cast<int>(kit::rem(0.5f)));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new kit::ElidedLine(preset.name, kit::ui_font(kit::rem(0.9375f), 600), colors.ink));
  texts->addWidget(new kit::ElidedLine(counted("preset-list-detail", shared_count(preset), games.size()),
                                       kit::ui_font(kit::rem(0.8125f)), colors.muted));
  line->addLayout(texts, 1);
  if (needs_attention(games)) {
    auto* lamp = new controls::Lamp;
    lamp->setObjectName(qs("preset-attention-" + std::to_string(shown_id(preset.id))));
    lamp->set_tone(colors.orange);
    lamp->set_on(true);
    line->addWidget(lamp);
  }
  return item;
}

// Lists the games bound to a preset, each with its status and a key that opens it. The pointers
// lead into the inputs, so they are used only while drawing; handlers copy the game's id.
QWidget* game_rows(const std::vector<const GameSettingsView*>& games, const Ctx& ctx) {
  const kit::Body colors = kit::body();
  std::vector<QWidget*> rows;
  for (const GameSettingsView* view : games) {
    const auto card = std::ranges::find(ctx.inputs.cards, view->instance, &live::LibraryCard::id);
    // A game may have settings but no card in the inputs, and then its id stands in for the name.
    // The reference points at a string owned by the inputs in both cases.
    const std::string& name = card != ctx.inputs.cards.end() ? card->name : view->instance;
    const GameStatus status = game_settings::presentation::game_status(*view);
    auto* row = new QWidget;
    row->setObjectName(qs("preset-game-" + view->instance));
    auto* line = kit::row_layout(row, static_cast<int>(kit::rem(0.75f)));
    line->setContentsMargins(static_cast<int>(kit::rem(0.75f)), static_cast<int>(kit::rem(0.375f)),
                             static_cast<int>(kit::rem(0.5f)), static_cast<int>(kit::rem(0.375f)));
    line->addWidget(new kit::ElidedLine(name, kit::ui_font(kit::rem(0.875f), 500), colors.ink), 1);
    // A status that needs attention gets a coloured chip, others plain muted text. Both carry the
    // same object name, so a lookup by name works whichever is drawn.
    if (status.attention) {
      auto* chip = new kit::Chip(status.text, colors.orange);
      chip->setObjectName(qs("preset-game-status-" + view->instance));
      line->addWidget(chip);
    } else {
      QLabel* quiet = kit::text_label(status.text, kit::ui_font(kit::rem(0.8125f)), colors.muted);
      quiet->setObjectName(qs("preset-game-status-" + view->instance));
      line->addWidget(quiet);
    }
    line->addWidget(new key::KeyButton(kit::ghost("preset-game-open-" + view->instance, i18n::text("preset-game-open"),
                                                  [send = ctx.send, game = view->instance] {
                                                    if (send) send(open_game(game));
                                                  })));
    rows.push_back(row);
  }
  return kit::panel_list(rows, colors);
}

// Builds the right pane from top to bottom: name and keys, the games that use the preset, then its
// options filtered by the search. The games list also decides whether the delete entry is enabled.
QWidget* detail(const SettingsPreset& preset, const Ctx& ctx) {
  const kit::Body colors = kit::body();
  const auto games = users(preset, ctx.inputs.game_settings);
  const std::string id = std::to_string(shown_id(preset.id));
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("preset-detail"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(1.0f)));

  auto* heading = new QHBoxLayout;
  heading->setSpacing(static_cast<int>(kit::rem(0.5f)));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(new kit::ElidedLine(preset.name, kit::ui_font(kit::rem(1.25f), 600), colors.ink));
  auto* facts = kit::text_label(counted("preset-detail-facts", shared_count(preset), games.size()),
                                kit::ui_font(kit::rem(0.8125f)), colors.muted);
  facts->setObjectName(QStringLiteral("preset-detail-facts"));
  names->addWidget(facts);
  heading->addLayout(names, 1);
  heading->addWidget(new key::KeyButton(kit::action("preset-scope-" + id, i18n::text("preset-scope"), std::nullopt,
                                                    false, sending_preset(ctx.send, ask::Scope{.preset = preset.id}))));
  // The menu entry below is held outside this pane and can be clicked after a redraw has replaced
  // it. The guarded pointer then turns the click into nothing, and `window()` is asked only at the
  // click.
  QPointer<QWidget> where(box);
  std::vector<kit::MenuEntry> entries{
      {i18n::text("preset-rename"), sending_preset(ctx.send, ask::Rename{.preset = preset.id})},
      {i18n::text("preset-copy"), sending_preset(ctx.send, ask::Copy{.preset = preset.id})},
  };
  kit::MenuEntry remove(i18n::text("preset-delete"), [where, send = ctx.send, name = preset.name, preset = preset.id] {
    if (where) confirm_delete(where->window(), name, preset, send);
  });
  remove.dangerous = true;
  remove.disabled = !games.empty();  // a bound preset cannot go
  entries.push_back(std::move(remove));
  heading->addWidget(new key::KeyButton(kit::more_key("preset-more-" + id, std::move(entries))));
  column->addLayout(heading);

  auto* caption = new QHBoxLayout;
  caption->setSpacing(static_cast<int>(kit::rem(0.25f)));
  caption->addWidget(kit::silk_label(i18n::text("preset-games"), std::nullopt, colors));
  caption->addWidget(new key::KeyButton(kit::info("preset-games-info", i18n::text("preset-games-help"))));
  caption->addStretch(1);
  column->addLayout(caption);
  if (games.empty()) {
    auto* none = kit::text_label(i18n::text("preset-games-none"), kit::ui_font(kit::rem(0.875f)), colors.muted);
    none->setObjectName(QStringLiteral("preset-games-none"));
    column->addWidget(none);
  } else {
    column->addWidget(game_rows(games, ctx));
  }

  // Trimmed first, so a query of spaces alone counts as no search.
  const std::string search = std::string(tervane_text::trim(ctx.query));
  // The note counts the excluded options of the whole preset, not of the lines found, so it is
  // shown only while the table is unfiltered.
  if (!preset.excluded.empty() && search.empty()) {
    auto* left_out = kit::text_label(
        i18n::current_loader().format("preset-left-out", {{"count", static_cast<std::int64_t>(preset.excluded.size())}}),
        kit::ui_font(kit::rem(0.8125f)), colors.muted);
    left_out->setObjectName(QStringLiteral("preset-left-out"));
    column->addWidget(left_out);
  }
  // The table receives its handlers as shared pointers, so they can outlive this function. They
  // must capture values and not `ctx` or `preset` by reference.
  auto edit = std::make_shared<const std::function<void(const std::string&)>>(
      [send = ctx.send, preset = preset.id](const std::string& key) {
        // `sending_preset` returns a handler; the extra parentheses call it at once, so the check
        // for an empty callback stays in one place.
        sending_preset(send, ask::Edit{.key = key, .preset = preset})();
      });
  auto flip = std::make_shared<const std::function<void(const std::string&, bool)>>(
      [send = ctx.send, preset = preset.id](const std::string& key, bool on) {
        // `switch_intent` turns the switch's new position into a request that also implies the
        // value expected before, which is how two quick flips of one option are told apart.
        sending_preset(send, game_settings::presentation::switch_intent(preset, key, on))();
      });
  // The lines are computed for this drawing only; a new query takes effect when the pane is built
  // again.
  column->addWidget(game_settings::table::table("preset-option", shown_lines(preset, ctx.query), false, colors,
                                                std::move(edit), std::move(flip)));
  column->addStretch(1);
  return box;
}

// Puts the content at the top of a named box, with a stretch taking up the height left over. It
// adds no scroll area itself.
QWidget* scrolling(const char* id, QWidget* content) {
  auto* box = new QWidget;
  box->setObjectName(QString::fromLatin1(id));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(content);
  column->addStretch(1);
  return box;
}

}  // namespace presets_drawing

// Finds the games bound to a preset, in the order of `views`; views without a preset are skipped.
// The result points into `views`, which must stay alive and unchanged while it is used.
std::vector<const GameSettingsView*> users(const SettingsPreset& preset, const std::vector<GameSettingsView>& views) {
  std::vector<const GameSettingsView*> bound;
  for (const auto& view : views) {
    if (view.preset && view.preset->id == preset.id) bound.push_back(&view);
  }
  return bound;
}

// Gives the position of the preset to show, or nothing only if there are none. A choice that is
// not in the list, such as a preset just deleted, falls back to the first: with ids 4, 7 and 9,
// choice 7 gives 1 and choice 5 gives 0.
std::optional<std::size_t> chosen(const std::vector<SettingsPreset>& presets, std::int64_t choice) {
  if (presets.empty()) return std::nullopt;
  const auto found = std::ranges::find(presets, choice, &SettingsPreset::id);
  return found == presets.end() ? 0 : static_cast<std::size_t>(found - presets.begin());
}

// Counts the held options that are not excluded, so five values with four of them excluded give 1.
// Going through the values, rather than subtracting sizes, keeps an excluded key that has no value
// from lowering the count.
std::size_t shared_count(const SettingsPreset& preset) {
  std::size_t shared = 0;
  for (const auto& entry : preset.values) shared += preset.excluded.contains(entry.first) ? 0 : 1;
  return shared;
}

std::vector<game_settings::table::OptionLine> shown_lines(const SettingsPreset& preset, std::string_view query) {
  // Trimmed and lowercased once before the loop, so "  FOV " searches for "fov".
  const std::string search = tervane_text::unicode_lower(tervane_text::trim(query));
  std::vector<game_settings::table::OptionLine> lines;
  for (auto& line : game_settings::presentation::preset_lines(preset)) {
    if (game_settings::table::matches(line, search)) lines.push_back(std::move(line));
  }
  return lines;
}

// Builds the intent that opens a game at its options settings. The intent carries the kind and the
// group as single bytes, so both enum values have to fit in 8 bits.
live::LiveIntent open_game(const std::string& game) {
  using instance_detail::panels::overview::Remedy;
  return live::LiveIntent(live::intent::OpenProblem{
      .game = game,
      .action = {.kind = static_cast<std::uint8_t>(Remedy::Adjust),
                 .group = static_cast<std::uint8_t>(instance_detail::settings::groups::options_group)}});
}

// Checks the states in a fixed order. The failure comes first because a failed read can also leave
// the list empty, and the player would then be told that there are no presets.
QWidget* presets(const Ctx& ctx) {
  using namespace presets_drawing;  // NOLINT(google-build-using-namespace): this file's drawing helpers
  const kit::Body colors = kit::body();
  const LibraryInputs& inputs = ctx.inputs;
  if (inputs.presets_failure) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(kit::empty(i18n::text("preset-load-failed"), "", colors));
    auto* keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addWidget(new key::KeyButton(kit::action("presets-retry", i18n::text("common-retry"), std::nullopt, false,
                                                   [send = ctx.send] {
                                                     // Retry does not read by itself; it asks for a
                                                     // refresh and relies on new inputs to draw the tab
                                                     // again.
                                                     if (send) send(live::LiveIntent(live::intent::Refresh{}));
                                                   })));
    keys->addWidget(new key::KeyButton(kit::technical("presets-technical", *inputs.presets_failure, box)));
    keys->addStretch(1);
    column->addLayout(keys);
    return scrolling("presets-error", box);
  }
  // Nothing comes back only for an empty list, so past this block the index is valid for
  // `inputs.presets`.
  const auto at = chosen(inputs.presets, ctx.choice);
  if (!at) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(kit::empty(i18n::text("preset-empty"), i18n::text("preset-empty-help"), colors));
    auto* keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addWidget(new key::KeyButton(kit::action("preset-empty-new", i18n::text("preset-new"), assets::UiIcon::Plus,
                                                   true, sending_preset(ctx.send, ask::Create{}))));
    keys->addStretch(1);
    column->addLayout(keys);
    return scrolling("presets-empty", box);
  }
  auto* panes = new QWidget;
  panes->setObjectName(QStringLiteral("live-presets"));
  auto* line = kit::row_layout(panes, static_cast<int>(kit::rem(1.5f)));
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("preset-list"));
  list->setFixedWidth(static_cast<int>(kit::rem(16.0f)));
  auto* items = new QVBoxLayout(list);
  items->setContentsMargins(0, 0, 0, 0);
  items->setSpacing(2);
  const SettingsPreset& shown = inputs.presets[*at];
  // Highlights by the id of the preset really shown and not by `ctx.choice`. When the choice is
  // unknown, the first row is lit and matches the details beside it.
  for (const auto& preset : inputs.presets) items->addWidget(list_item(preset, preset.id == shown.id, ctx));
  items->addStretch(1);
  // The list keeps its fixed width and sits at the top, while the details take the rest through
  // their stretch of 1.
  line->addWidget(list, 0, Qt::AlignTop);
  line->addWidget(detail(shown, ctx), 1);
  return panes;
}

// Asks before deleting; the request goes out only from the alert's confirm handler. The id and the
// callback are copied into that handler, since the caller's values may be gone by the time the
// player answers.
void confirm_delete(QWidget* window, const std::string& name, std::int64_t preset, const SendLive& send) {
  kit::open_alert(window, kit::AlertSpec{
                              .id = "preset-delete",
                              .title = i18n::current_loader().format("preset-delete-title", {{"name", name}}),
                              .body = i18n::said("preset-delete-body"),
                              .confirm = i18n::said("common-delete"),
                              .confirmed = presets_drawing::sending_preset(
                                  send, game_settings::preset_intent::Delete{.preset = preset}),
                          });
}

}  // namespace tervane_ui::features::library::presets_view
