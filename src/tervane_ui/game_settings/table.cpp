/*
 * Turns option lines into the widgets of the options table, and offers the sorting and the search
 * that go with it. table() walks the groups in a fixed order, sections() picks the lines of one
 * group, and row() builds the widget for each line. Building neither sorts nor filters: rows keep
 * the order they are given within their group, so a caller runs sort_lines() and matches()
 * beforehand. The controls hold the shared callbacks and a copy of their key, so they do not refer
 * back to the lines.
 */
#include "tervane_ui/game_settings/table.hpp"

#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <array>
#include <limits>

#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/game_settings/labels.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::game_settings::table {
namespace {

namespace catalog = tervane_core::game_settings::catalog;

// A key's position is its rank, so moving an entry moves its row within its group. The size is
// written out and must follow the list: one entry too many does not compile, but one too few
// leaves an empty key at the end.
constexpr std::array<std::string_view, 77> order{
    "mouseSensitivity", "invertYMouse", "rawMouseInput", "autoJump", "toggleCrouch", "toggleSprint",
    // key bindings
    "key_key.forward", "key_key.back", "key_key.left", "key_key.right", "key_key.jump", "key_key.sneak",
    "key_key.sprint", "key_key.attack", "key_key.use", "key_key.pickItem", "key_key.drop", "key_key.inventory",
    "key_key.swapOffhand", "key_key.hotbar.1", "key_key.hotbar.2", "key_key.hotbar.3", "key_key.hotbar.4",
    "key_key.hotbar.5", "key_key.hotbar.6", "key_key.hotbar.7", "key_key.hotbar.8", "key_key.hotbar.9",
    "key_key.chat", "key_key.command", "key_key.playerlist", "key_key.advancements", "key_key.screenshot",
    "key_key.togglePerspective", "key_key.smoothCamera", "key_key.fullscreen", "key_key.spectatorOutlines",
    "key_key.saveToolbarActivator", "key_key.loadToolbarActivator",
    // volumes
    "soundCategory_master", "soundCategory_music", "soundCategory_record", "soundCategory_weather",
    "soundCategory_block", "soundCategory_hostile", "soundCategory_neutral", "soundCategory_player",
    "soundCategory_ambient", "soundCategory_voice", "soundCategory_ui",
    // video
    "renderDistance", "simulationDistance", "maxFps", "guiScale", "fov", "gamma", "entityShadows", "bobView",
    "mipmapLevels",
    // chat
    "chatVisibility", "chatColors", "chatLinks", "chatLinksPrompt", "chatOpacity", "chatBackgroundOpacity",
    "chatScale", "chatLineSpacing", "chatWidth", "chatHeightFocused", "chatHeightUnfocused",
    // accessibility and language
    "subtitles", "highContrast", "screenEffectScale", "fovEffectScale", "darknessEffectScale",
    "damageTiltStrength", "lang"};

// An unlisted key gets 77, one past the rank 76 of "lang", so it sorts behind every listed key.
std::size_t rank(std::string_view key) {
  auto found = std::ranges::find(order, key);
  return found == order.end() ? order.size() : static_cast<std::size_t>(found - order.begin());
}

// table() asks for these groups alone, so lines of a group missing here would not be drawn.
constexpr std::array<catalog::GameSettingGroup, 6> group_order{
    catalog::GameSettingGroup::Controls, catalog::GameSettingGroup::Sound,
    catalog::GameSettingGroup::Video,    catalog::GameSettingGroup::Chat,
    catalog::GameSettingGroup::Accessibility, catalog::GameSettingGroup::General};

// An own value stands alone, the other sources wrap it: 60 as an Override reads "This game only ·
// 60 FPS". The switch has no default, so a new LineSource needs its own case or id stays null.
std::string worded(const OptionLine& line) {
  std::string value = labels::value_label(line.key, line.value);
  const char* id = nullptr;
  switch (line.source) {
    case LineSource::Own:
      return value;
    case LineSource::Following:
      id = "options-following";
      break;
    case LineSource::Override:
      id = "options-override";
      break;
    case LineSource::Undecided:
      id = "options-pending";
      break;
  }
  return i18n::current_loader().format(id, {{"value", std::move(value)}});
}

// A boolean value is not enough: the catalogue must also know the key as boolean. Lines with
// another source get the Edit row, because a switch row has no text to say where the value comes
// from.
bool flips_in_place(const OptionLine& line) {
  if (!line.value.is(GameSettingValue::Kind::Boolean) || line.source != LineSource::Own) return false;
  auto kind = catalog::game_setting_kind(line.key);
  return kind && kind->tag == catalog::GameSettingKind::Tag::Boolean;
}

}  // namespace

std::span<const std::string_view> line_order() { return order; }

void sort_lines(std::vector<OptionLine>& lines) {
  // Listed keys differ in rank, so bytes decide only among unlisted ones, which all share 77:
  // "Zeta" comes before "zeta". Lines with the same key keep their given order.
  std::ranges::stable_sort(lines, [](const OptionLine& a, const OptionLine& b) {
    std::size_t ra = rank(a.key);
    std::size_t rb = rank(b.key);
    if (ra != rb) return ra < rb;
    return a.key < b.key;  // std::string compares bytes as unsigned characters
  });
}

bool matches(const OptionLine& line, std::string_view search) {
  if (search.empty()) return true;
  if (tervane_text::unicode_lower(labels::setting_label(line.key)).find(search) != std::string::npos) return true;
  // The plain value is searched, not worded(), so the words for a line's source do not count as a
  // match.
  if (tervane_text::unicode_lower(labels::value_label(line.key, line.value)).find(search) != std::string::npos) {
    return true;
  }
  return tervane_text::unicode_lower(line.key).find(search) != std::string::npos;
}

QWidget* row(std::string_view prefix, const OptionLine& line, bool disabled, const theme::spec::Body& look,
             EditCallback edit, SwitchCallback flip) {
  std::string id = std::string(prefix) + "-" + line.key;
  std::string name = labels::setting_label(line.key);
  if (flips_in_place(line)) {
    bool on = line.value.as_boolean();
    // The click asks for the opposite of the value the row was built with. A second click before
    // the table is built again sends the same request, so the caller has to rebuild after a flip.
    // A null or empty callback makes the click do nothing.
    auto* fader = new controls::Fader(controls::FaderSpec(id + "-switch", on, name, [flip, key = line.key, on] {
                                        if (flip && *flip) (*flip)(key, !on);
                                      }).disabled(disabled));
    return kit::row_frame(id, name, std::nullopt, nullptr, fader, look);
  }
  // Edit passes on the key alone; finding the line and its value is up to the caller.
  auto* key = new key::KeyButton(kit::ghost(id + "-edit", i18n::text("common-edit"), [edit, key = line.key] {
                                   if (edit && *edit) (*edit)(key);
                                 }).disabled(disabled));
  return kit::value_row(id, name, std::nullopt, worded(line), key, look);
}

std::vector<QWidget*> sections(std::string_view prefix, const std::vector<OptionLine>& lines,
                               catalog::GameSettingGroup group, bool disabled, const theme::spec::Body& look,
                               const EditCallback& edit, const SwitchCallback& flip) {
  std::vector<QWidget*> rows;
  for (const OptionLine& line : lines) {
    if (catalog::game_setting_group(line.key) == group) rows.push_back(row(prefix, line, disabled, look, edit, flip));
  }
  return rows;
}

QWidget* table(std::string_view prefix, const std::vector<OptionLine>& lines, bool disabled,
               const theme::spec::Body& look, EditCallback edit, SwitchCallback flip) {
  // Made without a parent, so the caller must give it one.
  auto* column = new QWidget;
  // The length is passed along because a string_view need not end in a null character.
  column->setObjectName(QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(1.5f)));
  std::uint64_t shown = 0;
  for (catalog::GameSettingGroup group : group_order) {
    std::vector<QWidget*> rows = sections(prefix, lines, group, disabled, look, edit, flip);
    if (rows.empty()) continue;
    // Only groups with rows are counted, so the numbers have no gaps: chat options alone make Chat
    // number 1, though it is fourth in the group order.
    ++shown;
    layout->addWidget(kit::section_at(shown, labels::group_label(group), look, kit::list(rows, look)));
  }
  if (shown == 0) layout->addWidget(kit::empty(i18n::text("options-no-match"), "", look));
  return column;
}

}  // namespace tervane_ui::game_settings::table
