/*
 * Turns a content source's tags and abilities into the filter lists shown for a project kind.
 * FilterModel::from_core fills a model, and the const queries then read it without changing it, so
 * they can be called in any order. sections takes its headers from category_groups and drops what
 * abilities_of rules out, while category_groups sorts its items with category_order. The
 * exclusions come from a constant table and need no model. Several results hold string views into
 * the model, which must outlive them unchanged.
 */
#include "tervane_ui/features/discover/model/filters.hpp"

#include <algorithm>
#include <array>
#include <ranges>

#include "tervane_text/natural_order.hpp"
#include "tervane_ui/features/discover/presentation.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::features::discover::model {
namespace {

using Kind = Section::Kind;

bool lists(const std::vector<std::string>& kinds, std::string_view name) {
  return std::ranges::find(kinds, name) != kinds.end();
}

// Decides which tags loader_options keeps. A mod loader must list "mod" and neither "plugin" nor
// "datapack". A tag with the kinds mod and plugin is therefore refused here, yet
// loaders_not_for(mod) does not return it either, because that method tests only for the kind's
// own name.
bool fits(const tervane_core::content::LoaderTag& tag, ProjectKind kind) {
  switch (kind) {
    case ProjectKind::modpack:
      return lists(tag.kinds, "modpack");
    case ProjectKind::mod:
      return lists(tag.kinds, "mod") && !lists(tag.kinds, "plugin") && !lists(tag.kinds, "datapack");
    case ProjectKind::shader:
      return lists(tag.kinds, "shader");
    case ProjectKind::resource_pack:
      return false;
  }
  return false;
}

// Maps a section to the ability flag that lets it be shown. sections erases whatever yields false
// here, so a new Kind without a case would vanish as soon as the model has abilities.
bool supports(const KindAbilities& abilities, Kind section) {
  switch (section) {
    case Kind::Version:
      return abilities.game_versions;
    case Kind::Loader:
      return abilities.loaders;
    case Kind::Group:
      return abilities.categories;
    case Kind::Environment:
      return abilities.environment;
    case Kind::License:
      return abilities.license;
    case Kind::Advanced:
      return abilities.advanced;
  }
  return false;
}

struct OptionRow {
  std::string_view key;
  std::string_view message;
  std::optional<std::string_view> parent;
  bool modpack;
  bool mod;
  bool others;  // resource packs and shaders
};

// Row order is the order advanced_options returns. Each parent stands before its children and has
// the same three flags as they do, so no kind gets a child without its parent. Keep both rules
// when adding a row, and raise the written-out size of 16 with it.
constexpr std::array<OptionRow, 16> option_rows{{
    {"ai_content", "discover-exclude-ai-content", std::nullopt, true, true, true},
    {"ai_content_code", "discover-exclude-ai-content-code", "ai_content", true, true, true},
    {"ai_content_assets", "discover-exclude-ai-content-assets", "ai_content", true, true, true},
    {"ai_content_text", "discover-exclude-ai-content-text", "ai_content", true, true, true},
    {"ai_functionality", "discover-exclude-ai-functionality", std::nullopt, true, true, true},
    {"advertisements", "discover-exclude-advertisements", std::nullopt, true, true, true},
    {"epilepsy_triggers", "discover-exclude-epilepsy", std::nullopt, true, true, true},
    {"system_interactions", "discover-exclude-system-interactions", std::nullopt, true, true, false},
    {"telemetry", "discover-exclude-telemetry", std::nullopt, true, true, false},
    {"telemetry_opt_in", "discover-exclude-telemetry-opt-in", "telemetry", true, true, false},
    {"telemetry_opt_out", "discover-exclude-telemetry-opt-out", "telemetry", true, true, false},
    {"telemetry_always_active", "discover-exclude-telemetry-always-active", "telemetry", true, true, false},
    {"paid_features", "discover-exclude-paid-features", std::nullopt, true, true, true},
    {"archived", "discover-exclude-archived", std::nullopt, true, true, true},
    {"plugin", "discover-exclude-plugin", std::nullopt, false, true, false},
    {"datapack", "discover-exclude-datapack", std::nullopt, false, true, false},
}};

// Resource packs and shaders share one flag through the default case, and a kind added later would
// use it too.
bool offered(const OptionRow& row, ProjectKind kind) {
  switch (kind) {
    case ProjectKind::modpack:
      return row.modpack;
    case ProjectKind::mod:
      return row.mod;
    default:
      return row.others;
  }
}

// -1 for a level without a rank, which orders before every ranked one.
int performance_rank(std::string_view name) {
  // The position is the rank: "potato" gives 0, "high" 3 and "screenshot" 4. Reordering this array
  // reorders the items drawn in that group.
  constexpr std::array<std::string_view, 5> levels{"potato", "low", "medium", "high", "screenshot"};
  auto at = std::ranges::find(levels, name);
  return at == levels.end() ? -1 : static_cast<int>(at - levels.begin());
}

}  // namespace

std::string AdvancedOption::label() const { return std::string(i18n::text(message)); }

FilterModel FilterModel::from_core(const tervane_core::content::installed::DiscoverFilters& filters) {
  FilterModel model;
  model.versions.reserve(filters.game_versions.size());
  // Keeps just the pair that version_names reads; the full tags are stored beside it in the same
  // order.
  for (const auto& tag : filters.game_versions) model.versions.emplace_back(tag.version, tag.release);
  model.game_versions = filters.game_versions;
  model.categories.reserve(filters.categories.size());
  for (const auto& tag : filters.categories) {
    model.categories.push_back({.group = tag.header, .value = tag.id, .name = tag.name, .kind = tag.kind});
  }
  model.loaders = filters.loaders;
  model.abilities = filters.kinds;
  model.loaded = true;
  return model;
}

// The lists stay empty and loaded stays false, but the queries still answer: loader_options for a
// mod gives its four fixed names, and sorts gives 0 to 4.
FilterModel FilterModel::failure(std::optional<std::string> error) {
  FilterModel model;
  model.failed = true;
  model.error = std::move(error);
  return model;
}

// The pointer goes into the abilities vector, so changing that vector can leave it dangling.
// Callers treat null differently: sections returns nothing if other kinds have entries, while
// sorts returns all five indexes.
const KindAbilities* FilterModel::abilities_of(ProjectKind kind) const {
  auto at = std::ranges::find(abilities, kind, &KindAbilities::kind);
  return at == abilities.end() ? nullptr : &*at;
}

// Builds the kind's full order first and thins it out afterwards, so abilities can remove a
// section but not add or move one. A resource pack gets no Environment section even with that flag
// set.
std::vector<Section> FilterModel::sections(ProjectKind kind) const {
  std::vector<Section> groups;
  for (const auto& group : category_groups(kind)) groups.push_back({.kind = Kind::Group, .group = std::string(group.header)});
  auto plain = [](Kind k) { return Section{.kind = k, .group = {}}; };
  std::vector<Section> out;
  auto add_groups = [&] { out.insert(out.end(), groups.begin(), groups.end()); };
  switch (kind) {
    case ProjectKind::modpack:
      add_groups();
      for (auto k : {Kind::Environment, Kind::Version, Kind::Loader, Kind::License, Kind::Advanced}) out.push_back(plain(k));
      break;
    case ProjectKind::mod:
      out.push_back(plain(Kind::Version));
      out.push_back(plain(Kind::Loader));
      add_groups();
      for (auto k : {Kind::Environment, Kind::License, Kind::Advanced}) out.push_back(plain(k));
      break;
    case ProjectKind::resource_pack:
      add_groups();
      for (auto k : {Kind::Version, Kind::License, Kind::Advanced}) out.push_back(plain(k));
      break;
    case ProjectKind::shader:
      add_groups();
      for (auto k : {Kind::Loader, Kind::License, Kind::Version, Kind::Advanced}) out.push_back(plain(k));
      break;
  }
  // A model without abilities is unrestricted and keeps the full order. This test must come before
  // the lookup, which would find null and give an empty list.
  if (abilities.empty()) return out;
  const auto* own = abilities_of(kind);
  if (!own) return {};
  std::erase_if(out, [own](const Section& section) { return !supports(*own, section.kind); });
  return out;
}

std::vector<std::string_view> FilterModel::version_names(bool all) const {
  std::vector<std::string_view> out;
  for (const auto& [name, release] : versions) {
    if (all || release) out.emplace_back(name);
  }
  return out;
}

std::vector<std::string> FilterModel::loader_options(ProjectKind kind) const {
  std::vector<std::string> out;
  for (const auto& tag : loaders) {
    if (fits(tag, kind)) out.push_back(tag.name);
  }
  // Tested after the filtering, so a model whose loaders all fail to fit the kind also gets the
  // fixed names. A resource pack matches neither branch and stays empty.
  if (out.empty()) {
    if (kind == ProjectKind::modpack || kind == ProjectKind::mod) out = {"fabric", "forge", "neoforge", "quilt"};
    if (kind == ProjectKind::shader) out = {"iris", "optifine", "vanilla", "canvas"};
  }
  std::vector<std::string_view> preferred;
  if (kind == ProjectKind::mod) preferred = {"fabric", "forge", "neoforge"};
  if (kind == ProjectKind::shader) preferred = {"iris", "optifine", "vanilla"};
  // Being stable, this keeps the source's order in both halves: quilt, forge, liteloader, fabric
  // becomes forge, fabric, quilt, liteloader for mods. The order inside preferred has no effect,
  // and for a modpack it is empty and nothing moves.
  std::ranges::stable_partition(out, [&](const std::string& name) { return std::ranges::find(preferred, name) != preferred.end(); });
  return out;
}

// The views point into loaders. A tag that lists no kinds is returned whichever kind is asked for.
std::vector<std::string_view> FilterModel::loaders_not_for(ProjectKind kind) const {
  std::vector<std::string_view> out;
  for (const auto& tag : loaders) {
    if (!lists(tag.kinds, type_name(kind))) out.emplace_back(tag.name);
  }
  return out;
}

// Collects the kind's distinct headers, then scans the categories once per header to fill its
// group. A header exists only because some option carries it, so no group is empty. Headers and
// items are views into categories.
std::vector<CategoryGroup> FilterModel::category_groups(ProjectKind kind) const {
  std::vector<std::string_view> headers;
  for (const auto& option : categories) {
    if (option.kind == kind) headers.emplace_back(option.group);
  }
  // Sorting puts equal headers side by side, which std::unique needs to drop the repeats.
  std::ranges::sort(headers);
  headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
  std::vector<CategoryGroup> out;
  out.reserve(headers.size());
  for (auto header : headers) {
    CategoryGroup group{.header = header, .items = {}};
    for (const auto& option : categories) {
      if (option.kind == kind && option.group == header) group.items.emplace_back(option.value, option.name);
    }
    // Compares the names, not the values. The stable sort keeps the model's order among names that
    // tie, such as two unknown performance levels.
    std::ranges::stable_sort(group.items, [header](const auto& a, const auto& b) {
      return category_order(header, a.second, b.second) < 0;
    });
    out.push_back(std::move(group));
  }
  return out;
}

std::vector<SortIndex> FilterModel::sorts(ProjectKind kind) const {
  const auto* own = abilities_of(kind);
  std::vector<SortIndex> out;
  // Walks the indexes and not the kind's own list, so the result is ascending without repeats: a
  // listed {1, 0} gives {0, 1}, and a listed 5 is dropped.
  for (SortIndex sort = 0; sort < 5; ++sort) {
    if (!own || own->sorts.empty() || std::ranges::find(own->sorts, sort) != own->sorts.end()) out.push_back(sort);
  }
  return out;
}

bool FilterModel::is_resolution(ProjectKind kind, std::string_view value) const {
  return std::ranges::any_of(categories, [&](const CategoryOption& option) {
    return option.kind == kind && option.value == value && option.group == "resolutions";
  });
}

// loaders_not_for compares these strings with the kinds in the loader tags, so the spelling
// matters: the resource pack name has no underscore.
std::string_view type_name(ProjectKind kind) noexcept {
  switch (kind) {
    case ProjectKind::modpack:
      return "modpack";
    case ProjectKind::mod:
      return "mod";
    case ProjectKind::resource_pack:
      return "resourcepack";
    case ProjectKind::shader:
      return "shader";
  }
  return "mod";
}

std::vector<AdvancedOption> advanced_options(ProjectKind kind) {
  std::vector<AdvancedOption> out;
  for (const auto& row : option_rows) {
    if (offered(row, kind)) out.push_back({.key = row.key, .message = row.message, .parent = row.parent});
  }
  return out;
}

// The answer depends on the kind as well as the key: "plugin" holds for a mod but not for a
// modpack.
bool is_advanced_option(ProjectKind kind, std::string_view key) {
  return std::ranges::any_of(option_rows, [&](const OptionRow& row) { return row.key == key && offered(row, kind); });
}

std::string section_title(const Section& section) {
  switch (section.kind) {
    case Kind::Version:
      return std::string(i18n::text("discover-section-version"));
    case Kind::Loader:
      return std::string(i18n::text("discover-section-loader"));
    case Kind::Environment:
      return std::string(i18n::text("discover-section-environment"));
    case Kind::License:
      return std::string(i18n::text("discover-section-license"));
    case Kind::Advanced:
      return std::string(i18n::text("discover-section-advanced"));
    // Leaves the switch for the header tests below, since a group is titled by its header. A
    // header without a message of its own goes to tag_label.
    case Kind::Group:
      break;
  }
  if (section.group == "categories") return std::string(i18n::text("discover-section-categories"));
  if (section.group == "features") return std::string(i18n::text("discover-section-features"));
  if (section.group == "resolutions") return std::string(i18n::text("discover-section-resolutions"));
  if (section.group == "performance impact") return std::string(i18n::text("discover-section-performance"));
  return tag_label(section.group);
}

// The group picks the rule, so "high" and "low" are ranked only inside "performance impact", and
// "pokemon" there is just another unranked level.
std::weak_ordering category_order(std::string_view group, std::string_view a, std::string_view b) {
  if (group == "performance impact") {
    const int left = performance_rank(a);
    const int right = performance_rank(b);
    if (left < 0 && right < 0) return std::weak_ordering::equivalent;
    return left <=> right;
  }
  // Two "pokemon" labels are equal: putting each before the other is no strict weak order.
  const bool left = a == "pokemon";
  const bool right = b == "pokemon";
  if (left || right) {
    if (left && right) return std::weak_ordering::equivalent;
    return left ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  return natural(a, b);
}

std::weak_ordering natural(std::string_view a, std::string_view b) { return tervane_text::natural_compare(a, b); }

}  // namespace tervane_ui::features::discover::model
