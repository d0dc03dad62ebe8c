/*
 * Builds the filter panel of the Discover page from the current state, together with the key and
 * popup that present it. Widgets here hold no filter state of their own: a click sends a change or
 * stores a number in the view memory, and the new look comes from building the panel again.
 * Section folds, the longer loader list and the popup's open flag share that one memory, so their
 * keys must stay distinct. The helpers that choose rows, marks and counts work on plain state,
 * without widgets.
 */
#include "tervane_ui/features/discover/view/sidebar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::discover::view {
namespace {

using model::DiscoverChange;
using model::Lock;
using model::PickList;
using model::Section;
using SectionKind = model::Section::Kind;

std::string lower(std::string_view text) {
  std::string out(text);
  // Goes through unsigned char because std::tolower is undefined for negative values, which the
  // bytes of non-ASCII UTF-8 text can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Names the loaders that stay listed while the list is folded. Its kinds must match those of
// collapsible: a kind added only there would fold down to nothing but its picked loaders.
bool primary_loader(ProjectKind kind, std::string_view name) {
  static constexpr std::array<std::string_view, 3> mods{"fabric", "forge", "neoforge"};
  static constexpr std::array<std::string_view, 3> shaders{"iris", "optifine", "vanilla"};
  if (kind == ProjectKind::mod) return std::ranges::find(mods, name) != mods.end();
  if (kind == ProjectKind::shader) return std::ranges::find(shaders, name) != shaders.end();
  return false;
}

bool collapsible(ProjectKind kind) { return kind == ProjectKind::mod || kind == ProjectKind::shader; }

// An empty ability list means no restriction is known, so exclusion is offered. Once the list has
// entries, a kind without one of its own loses it.
bool exclusion_offered(const model::FilterModel& filters, ProjectKind kind) {
  if (filters.abilities.empty()) return true;
  const auto* own = filters.abilities_of(kind);
  return own != nullptr && own->exclusions;
}

// Gives each known header its own block of 100 ids, so rows of different groups do not collide:
// the third row of "features" is 12600 + 2 = 12602. A group with more than 100 rows would run into
// the next block, and headers not named here share 12900.
int category_base(std::string_view header) {
  if (header == "categories") return 12500;
  if (header == "features") return 12600;
  if (header == "performance impact") return 12700;
  if (header == "resolutions") return 12800;
  return 12900;
}

std::string words(std::string_view id, const i18n::fluent::Args& args = {}) { return i18n::current_loader().format(id, args); }

QVBoxLayout* column(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// A clickable header row: the silk label with its number and a chevron showing the open state.
class SectionHeader final : public QWidget {
 public:
  SectionHeader(const std::string& id, std::string_view title, std::uint64_t number, bool open, std::function<void()> click)
      : click_(std::move(click)) {
    setObjectName(qs(id));
    setCursor(Qt::PointingHandCursor);
    const auto colors = kit::body();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(kit::silk_label(title, number, colors), 1);
    auto* chevron = new QLabel;
    // The chevron is drawn once from the open flag; a fold change shows through a new header, not
    // through an update of this one.
    chevron->setPixmap(kit::icon(assets::path(open ? assets::UiIcon::ChevronDown : assets::UiIcon::ChevronRight),
                                 kit::qcolor(colors.muted), {14, 14}, devicePixelRatioF()));
    row->addWidget(chevron);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The click counts on release inside the row, so dragging off before letting go cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && click_) click_();
  }

 private:
  std::function<void()> click_;
};

QWidget* quiet(std::string id, std::string_view label, std::function<void()> click) {
  return new key::KeyButton(kit::ghost(std::move(id), label, std::move(click)));
}

// Wraps a change as a click handler. The callback and the change are copied into the closure
// because it outlives ctx, and each click sends a fresh copy, so the same widget can send more
// than once.
std::function<void()> sender(const DiscoverCtx& ctx, DiscoverChange change) {
  return [send = ctx.on_change, change = std::move(change)] {
    if (send) send(change);
  };
}

QWidget* locked_box(const DiscoverCtx& ctx, Lock lock, std::string_view what, std::string_view value) {
  const auto colors = kit::body();
  auto* box = kit::surface(colors);
  box->setObjectName(QStringLiteral("live-locked-box"));
  // The cast is unchecked and relies on kit::surface giving its box a QVBoxLayout; another layout
  // type there would make the calls below undefined.
  auto* layout = static_cast<QVBoxLayout*>(box->layout());
  layout->setContentsMargins(12, 10, 12, 10);
  layout->setSpacing(6);
  auto* line = kit::text_label(words("discover-locked", {{"what", std::string(what)}, {"value", std::string(value)}}),
                               kit::ui_font(kit::rem(0.8125f), 500), colors.ink);
  line->setWordWrap(true);
  layout->addWidget(line);
  auto* help = kit::text_label(i18n::text("discover-locked-help"), kit::ui_font(kit::rem(0.75f)), colors.muted);
  help->setWordWrap(true);
  layout->addWidget(help);
  layout->addWidget(quiet(lock == Lock::GameVersion ? "live-unlock-version" : "live-unlock-loader",
                          i18n::text("discover-unlock"), sender(ctx, {DiscoverChange::Unlock{lock}})),
                    0, Qt::AlignLeft);
  return box;
}

// Builds one three-state row. The id comes from the row's position, while the changes carry the
// value, so reordering the rows changes ids but not what a click picks. The exclude handler is
// passed in every case; the flag before the handlers says whether exclusion is offered.
QWidget* pick_row(std::string id, const DiscoverCtx& ctx, PickList list, const std::string& value,
                  std::string_view name, const std::vector<model::Pick>& picks) {
  const auto& state = *ctx.state;
  return new kit::FilterRow(std::move(id), tag_label(name), pick_mark(picks, value),
                            exclusion_offered(state.filters, state.query.kind),
                            sender(ctx, {DiscoverChange::TogglePick{list, value}}),
                            sender(ctx, {DiscoverChange::ExcludePick{list, value}}));
}

// Has three outcomes: a provided version that is still locked shows just the locked box, a
// provided one that was unlocked shows the list plus a sync key, and with none provided the list
// stands alone.
void version_body(QVBoxLayout* body, const DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  const auto provided = state.provided();
  const bool unlocked = std::ranges::find(state.query.unlocked, Lock::GameVersion) != state.query.unlocked.end();
  if (provided.game_version && !unlocked) {
    body->addWidget(locked_box(ctx, Lock::GameVersion, i18n::text("discover-section-version"), *provided.game_version));
    return;
  }
  // Adding the field reparents it from wherever it was shown before, so it can appear in one panel
  // at a time.
  if (ctx.version_input != nullptr) body->addWidget(ctx.version_input);
  auto* rows = new QWidget;
  auto* list = column(rows, 0);
  std::size_t position = 0;
  const auto names = version_rows(state, ctx.version_search);
  for (const auto& name : names) {
    const bool on = std::ranges::find(state.query.game_versions, name) != state.query.game_versions.end();
    list->addWidget(new kit::LedOption(key::KeySpec("live-version", position++).id, name, on,
                                       sender(ctx, {DiscoverChange::ToggleGameVersion{name}})));
  }
  list->addStretch(1);
  auto* scroll = new kit::ScrollFrame("live-version-list", rows);
  scroll->setObjectName(QStringLiteral("live-version-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  // Allows 32 pixels a row plus 2, up to 256: 3 rows give 98, 7 give 226, and 8 would need 258, so
  // from there on the list scrolls.
  scroll->setFixedHeight(std::min(256, static_cast<int>(names.size()) * 32 + 2));
  body->addWidget(scroll);
  // Sends the opposite of the value it was drawn with, which holds as long as the panel is rebuilt
  // after the change.
  body->addWidget(new controls::Checkbox(controls::CheckboxSpec("live-all-versions")
                                             .label(i18n::text("discover-all-versions"))
                                             .checked(state.query.all_versions)
                                             .on_click(sender(ctx, {DiscoverChange::AllVersions{!state.query.all_versions}}))));
  // A locked version returned above, so a provided version at this point has been unlocked and the
  // key offers to sync with it again.
  if (provided.game_version) {
    body->addWidget(quiet("live-sync-version", i18n::text("discover-sync"), sender(ctx, {DiscoverChange::Sync{Lock::GameVersion}})),
                    0, Qt::AlignLeft);
  }
}

// Follows the same lock, list and sync pattern as version_body, but its rows can be excluded as
// well as included, and the list may be folded.
void loader_body(QVBoxLayout* body, const DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  const auto provided = state.provided();
  const bool unlocked = std::ranges::find(state.query.unlocked, Lock::Loader) != state.query.unlocked.end();
  if (provided.loader && !unlocked) {
    body->addWidget(locked_box(ctx, Lock::Loader, i18n::text("discover-section-loader"), tag_label(*provided.loader)));
    return;
  }
  // Comparing the optional directly makes an absent entry count as folded, the same as a stored 0.
  const bool expanded = ctx.recalled(loader_more_key) == 1u;
  std::size_t position = 0;
  for (const auto& name : shown_loaders(state, expanded)) {
    body->addWidget(pick_row(key::KeySpec("live-loader", position++).id, ctx, PickList::Loaders, name, name,
                             state.query.loaders));
  }
  // Depends on the kind alone, so the key appears even when folding happens to hide no loader.
  if (collapsible(state.query.kind)) {
    body->addWidget(quiet("live-loader-more", i18n::text(expanded ? "common-show-less" : "common-show-more"),
                          [keep = ctx.remember, expanded] {
                            if (keep) keep(loader_more_key, expanded ? 0 : 1);
                          }),
                    0, Qt::AlignLeft);
  }
  if (provided.loader) {
    body->addWidget(quiet("live-sync-loader", i18n::text("discover-sync"), sender(ctx, {DiscoverChange::Sync{Lock::Loader}})),
                    0, Qt::AlignLeft);
  }
}

void group_body(QVBoxLayout* body, const DiscoverCtx& ctx, const std::string& header) {
  const auto& state = *ctx.state;
  for (const auto& group : state.filters.category_groups(state.query.kind)) {
    // Sections carry just the header text, so the group is looked up again by it. The first match
    // is drawn, and a header without a match leaves the body empty.
    if (group.header != header) continue;
    const int base = category_base(header);
    int position = 0;
    for (const auto& [value, name] : group.items) {
      body->addWidget(pick_row(key::KeySpec("live-category", static_cast<std::size_t>(base + position++)).id, ctx,
                               PickList::Categories, std::string(value), name, state.query.categories));
    }
    return;
  }
}

void advanced_body(QVBoxLayout* body, const DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  const auto colors = kit::body();
  auto* note = kit::text_label(i18n::text("discover-advanced-remembered"), kit::ui_font(kit::rem(0.75f)), colors.muted);
  note->setWordWrap(true);
  body->addWidget(note);
  std::size_t position = 0;
  for (const auto& option : model::advanced_options(state.query.kind)) {
    // An advanced option is either excluded or off, never included, so its row gets a single
    // handler, with exclusion not offered as a separate step.
    const bool excluded = std::ranges::find(state.query.exclusions, option.key) != state.query.exclusions.end();
    auto* row = new kit::FilterRow(key::KeySpec("live-advanced", position++).id, option.label(),
                                   excluded ? kit::FilterMark::Excluded : kit::FilterMark::Off, false,
                                   sender(ctx, {DiscoverChange::ToggleExclusion{std::string(option.key)}}), nullptr);
    // An option with a parent is set in by 14 pixels through a wrapper; the indent is visual, and
    // its click still toggles just its own key.
    if (option.parent) {
      auto* indent = new QWidget;
      auto* layout = new QHBoxLayout(indent);
      layout->setContentsMargins(14, 0, 0, 0);
      layout->addWidget(row);
      body->addWidget(indent);
    } else {
      body->addWidget(row);
    }
  }
}

// Builds a header and, for an open section, its body. The index gives the header both its id, from
// 0, and its printed number, from 1. The fold is remembered under group_of instead, so it stays
// with the section when its position changes.
QWidget* section_view(std::size_t index, const Section& section, const DiscoverCtx& ctx) {
  const bool open = section_open(section, ctx);
  auto* out = new QWidget;
  auto* layout = column(out, 4);
  const std::uint8_t fold = group_of(section);
  const bool advanced = section.kind == SectionKind::Advanced;
  layout->addWidget(new SectionHeader(key::KeySpec("live-section", index).id, model::section_title(section), index + 1,
                                      open, [ctx_send = ctx.on_change, keep = ctx.remember, fold, open, advanced] {
                                        // The advanced section's default comes from the
                                        // preferences, so its new state also goes to the page; the
                                        // other sections live in the view memory alone.
                                        if (advanced && ctx_send) ctx_send({DiscoverChange::AdvancedOpen{!open}});
                                        // Closed is stored as 2 and open as 1, because
                                        // section_open takes any other value, or none, as no
                                        // choice made and falls back to the default.
                                        if (keep) keep(fold, open ? 2 : 1);
                                      }));
  // A closed section builds no body, which saves making its rows; opening it relies on the redraw
  // that follows remember.
  if (!open) return out;
  auto* body = new QWidget;
  auto* inner = column(body, 0);
  const auto& state = *ctx.state;
  switch (section.kind) {
    case SectionKind::Version:
      inner->setSpacing(6);
      version_body(inner, ctx);
      break;
    case SectionKind::Loader:
      loader_body(inner, ctx);
      break;
    case SectionKind::Group:
      group_body(inner, ctx, section.group);
      break;
    case SectionKind::Environment:
      // The flag in the change tells the two rows apart: false toggles the client, true the
      // server.
      inner->addWidget(new kit::LedOption("live-env-client", std::string(i18n::text("environment-client")),
                                          state.query.client, sender(ctx, {DiscoverChange::ToggleEnvironment{false}})));
      inner->addWidget(new kit::LedOption("live-env-server", std::string(i18n::text("environment-server")),
                                          state.query.server, sender(ctx, {DiscoverChange::ToggleEnvironment{true}})));
      break;
    case SectionKind::License:
      // The row's two handlers send false to include open source and true to exclude it, matching
      // how open_source_mark reads the stored value.
      inner->addWidget(new kit::FilterRow("live-license-open", std::string(i18n::text("discover-open-source")),
                                          open_source_mark(state.query.open_source), true,
                                          sender(ctx, {DiscoverChange::OpenSource{false}}),
                                          sender(ctx, {DiscoverChange::OpenSource{true}})));
      break;
    case SectionKind::Advanced:
      inner->setSpacing(4);
      advanced_body(inner, ctx);
      break;
  }
  layout->addWidget(body);
  return out;
}

}  // namespace

// Gives the view-memory key for a section's fold. Sections with the same number fold together, as
// groups with an unlisted header do under 129. The numbers must also stay clear of loader_more_key
// and popover_key, which live in the same memory.
std::uint8_t group_of(const Section& section) {
  switch (section.kind) {
    case SectionKind::Version:
      return 100;
    case SectionKind::Loader:
      return 105;
    case SectionKind::Environment:
      return 110;
    case SectionKind::License:
      return 115;
    case SectionKind::Advanced:
      return 120;
    case SectionKind::Group:
      break;
  }
  if (section.group == "categories") return 125;
  if (section.group == "features") return 126;
  if (section.group == "performance impact") return 127;
  if (section.group == "resolutions") return 128;
  return 129;
}

// A remembered choice wins over the defaults. Without one, the version and loader sections open
// when the state provides a value for them, the advanced section follows the preference, and the
// rest start open.
bool section_open(const Section& section, const DiscoverCtx& ctx) {
  const auto remembered = ctx.recalled(group_of(section));
  if (remembered == 1u) return true;
  if (remembered == 2u) return false;
  switch (section.kind) {
    case SectionKind::Version:
      return ctx.state->provided().game_version.has_value();
    case SectionKind::Loader:
      return ctx.state->provided().loader.has_value();
    case SectionKind::Advanced:
      return ctx.state->preferences.advanced_open;
    default:
      return true;
  }
}

// Matches the search anywhere in the name, ignoring case; an empty search keeps every name.
std::vector<std::string> version_rows(const DiscoverState& state, std::string_view search) {
  const std::string needle = lower(search);
  std::vector<std::string> out;
  for (auto name : state.filters.version_names(state.query.all_versions)) {
    if (needle.empty() || lower(name).find(needle) != std::string::npos) out.emplace_back(name);
  }
  for (const auto& picked : state.query.game_versions) {
    // Picked versions stay visible even when the search or the all-versions switch leaves them
    // out, so they can still be unpicked. Each goes to the front, which reverses their order: with
    // A listed and B then C picked, the rows are C, B, A. The lookup also keeps a version from
    // appearing twice.
    if (std::ranges::find(out, picked) == out.end()) out.insert(out.begin(), picked);
  }
  return out;
}

std::vector<std::string> shown_loaders(const DiscoverState& state, bool expanded) {
  const auto kind = state.query.kind;
  auto options = state.filters.loader_options(kind);
  if (expanded || !collapsible(kind)) return options;
  // Folding drops a loader only if it is neither primary nor picked. For mods, "quilt" is hidden
  // while its mark is off but stays once included or excluded, so an active filter is never out of
  // sight.
  std::erase_if(options, [&](const std::string& name) {
    return !primary_loader(kind, name) && pick_mark(state.query.loaders, name) == kit::FilterMark::Off;
  });
  return options;
}

// None means that no switch is drawn, while false means one that is off. Modpacks read the
// preference; other kinds read the query and also need a browse card.
std::optional<bool> hide_installed_switch(const DiscoverState& state) {
  const auto& filters = state.filters;
  const auto* own = filters.abilities_of(state.query.kind);
  const bool allowed = filters.abilities.empty() || (own != nullptr && own->hide_projects);
  if (!allowed) return std::nullopt;
  if (state.query.kind == ProjectKind::modpack) return state.preferences.hide_installed_modpacks;
  if (state.browse_card() == nullptr) return std::nullopt;
  return state.query.hide_installed;
}

// Counts each pick, included or excluded, as one. The source, the all-versions switch and the
// hide-installed switch are left out.
std::uint32_t filter_count(const model::DiscoverQuery& query) {
  auto count = static_cast<std::uint32_t>(query.game_versions.size() + query.loaders.size() + query.categories.size() +
                                          query.exclusions.size());
  // Tests whether a value is present, not what it is, so excluding open source counts as much as
  // including it. Two versions, one loader and open_source set to false make 4.
  if (query.open_source) ++count;
  if (query.client) ++count;
  if (query.server) ++count;
  return count;
}

bool any_filter_set(const model::DiscoverQuery& query) { return filter_count(query) > 0; }

kit::FilterMark pick_mark(const std::vector<model::Pick>& picks, std::string_view value) {
  auto at = std::ranges::find(picks, value, &model::Pick::value);
  if (at == picks.end()) return kit::FilterMark::Off;
  return at->exclude ? kit::FilterMark::Excluded : kit::FilterMark::Included;
}

// The stored bool means "exclude": true gives Excluded, false Included, and no value Off.
kit::FilterMark open_source_mark(const std::optional<bool>& open_source) {
  if (!open_source) return kit::FilterMark::Off;
  return *open_source ? kit::FilterMark::Excluded : kit::FilterMark::Included;
}

// Leaves 256 pixels of the window free but never goes below 160: a height of 900 gives 644, and
// 400 gives 160 because 144 is too little.
int popover_height(int window_height) { return std::max(window_height - 256, 160); }

// Makes a new panel on every call and returns it without a parent, so the caller has to place it
// in a widget or layout that takes ownership.
QWidget* filters(const DiscoverCtx& ctx) {
  const auto& state = *ctx.state;
  const auto colors = kit::body();
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("live-discover-filters-panel"));
  panel->setFixedWidth(sidebar_width);
  auto* layout = column(panel, 10);
  if (state.sources.size() > 1) {
    std::vector<std::string> labels;
    std::vector<std::string> ids;
    for (const auto& source : state.sources) {
      labels.push_back(source.name);
      ids.push_back(source.id);
    }
    auto chosen = std::ranges::find(ids, state.query.source);
    // A query source that is not in the list shows the first segment as selected without changing
    // the query.
    const std::size_t selected = chosen == ids.end() ? 0 : static_cast<std::size_t>(chosen - ids.begin());
    layout->addWidget(new controls::Segments(
        {.id = "live-discover-source",
         .labels = std::move(labels),
         .selected = selected,
         .handler = [send = ctx.on_change, ids](std::size_t i) {
           // Segments report a position, so the handler keeps its own copy of the ids to turn it
           // back into a source; the range check guards that lookup.
           if (send && i < ids.size()) send({DiscoverChange::Source{ids[i]}});
         },
         .wrap = false}));
  }
  // The condition tests that the optional holds a value, so a switch that is off is still drawn;
  // *hide is its state.
  if (auto hide = hide_installed_switch(state)) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new controls::Fader(controls::FaderSpec("live-hide-installed", *hide,
                                                            i18n::text("discover-hide-installed"),
                                                            sender(ctx, {DiscoverChange::HideInstalled{!*hide}}))));
    line->addWidget(kit::text_label(i18n::text("discover-hide-installed"), kit::ui_font(kit::rem(0.8125f)), colors.ink),
                    1);
    layout->addWidget(row);
  }
  std::size_t index = 0;
  for (const auto& section : state.filters.sections(state.query.kind)) layout->addWidget(section_view(index++, section, ctx));
  // A load error adds a line below whatever sections the filters still give; it does not replace
  // them.
  if (state.filters.error) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(kit::text_label(i18n::text("discover-filters-not-loaded"), kit::ui_font(kit::rem(0.8125f)),
                                    colors.danger_text),
                    1);
    line->addWidget(new key::KeyButton(kit::technical("live-filters-technical", *state.filters.error, ctx.window)));
    layout->addWidget(row);
  }
  if (any_filter_set(state.query)) {
    layout->addWidget(quiet("live-clear-filters", i18n::text("discover-clear-filters"),
                            sender(ctx, {DiscoverChange::ClearFilters{}})),
                      0, Qt::AlignLeft);
  }
  layout->addStretch(1);
  return panel;
}

// The label carries the filter count, so active filters show while the popup is closed; with none
// set it is the plain word. The click flips the flag as it was at drawing time.
QWidget* filters_key(const DiscoverCtx& ctx) {
  const auto count = filter_count(ctx.state->query);
  std::string label(i18n::text("discover-filters"));
  if (count > 0) label += "  " + std::to_string(count);
  const bool open = ctx.recalled(popover_key) == 1u;
  return new key::KeyButton(key::KeySpec("live-discover-filters")
                                .label(label)
                                .size(key::KeySize::Small)
                                .selected(open)
                                .on_click([keep = ctx.remember, open] {
                                  if (keep) keep(popover_key, open ? 0 : 1);
                                }));
}

// Qt::Popup makes Qt close the window by itself on a click outside, which hideEvent has to report.
// It has no parent widget, so its creator must delete it.
FiltersPopover::FiltersPopover() : QFrame(nullptr, Qt::Popup) {
  setObjectName(QStringLiteral("live-discover-filters-popover"));
  setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
}

// Brings the popup in line with the remembered flag and rebuilds its content when open, so it has
// to be called after each redraw. The callback is kept because hideEvent gets no ctx.
void FiltersPopover::follow(const DiscoverCtx& ctx, QWidget* anchor) {
  remember_ = ctx.remember;
  const bool open = ctx.recalled(popover_key) == 1u;
  // Marks hides made here as the page's own. Without it, hide would reach hideEvent and write the
  // flag again, asking for another redraw in the middle of this one.
  following_ = true;
  if (!open) {
    hide();
    following_ = false;
    return;
  }
  delete panel_;
  auto* scroll = new kit::ScrollFrame("live-filter-panel", filters(ctx));
  scroll->setObjectName(QStringLiteral("live-filter-panel"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedWidth(sidebar_width + 16);
  scroll->setFixedHeight(popover_height(ctx.viewport_height));
  panel_ = scroll;
  layout()->addWidget(panel_);
  // The popup is a top-level window, so the spot 4 pixels under the anchor has to be given in
  // screen coordinates.
  if (anchor != nullptr) move(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
  if (!isVisible()) show();
  following_ = false;
}

// Hides the popup without touching the remembered flag, so the next follow shows it again if the
// flag is still 1.
void FiltersPopover::conceal() {
  following_ = true;
  hide();
  following_ = false;
}

void FiltersPopover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  // Reached with following_ false when something other than follow or conceal hid the popup, such
  // as a click outside. Storing 0 keeps the flag true to the screen; otherwise the next follow
  // would reopen it.
  if (!following_ && remember_) remember_(popover_key, 0);
}

}  // namespace tervane_ui::features::discover::view
