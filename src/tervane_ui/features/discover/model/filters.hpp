// The filter model of one content source: what the Discover sidebar and sort control offer for
// each project kind, and the orders its lists are drawn in. Every list is computed anew from
// the model on each draw; nothing here keeps state.
//
//   auto model = FilterModel::from_core(filters);
//   for (const auto& section : model.sections(ProjectKind::mod)) draw(section_title(section));
//
// UI thread only (titles and option labels are looked up in the current language).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_core/content/client.hpp"
#include "tervane_core/content/installed/content_tab.hpp"
#include "tervane_core/content/model.hpp"

namespace tervane_ui::features::discover::model {

using tervane_core::content::KindAbilities;
using tervane_core::content::ProjectKind;
using tervane_core::content::SortIndex;

// A category offered as a filter.
struct CategoryOption {
  std::string group;  // the header it is listed under; "resolutions" marks alternative picks
  std::string value;  // what a pick carries
  std::string name;   // the category's name: ordering and the "tag-" label
  ProjectKind kind = ProjectKind::mod;
  bool operator==(const CategoryOption&) const = default;
};

struct Section {
  enum class Kind : std::uint8_t { Version, Loader, Group, Environment, License, Advanced };
  Kind kind = Kind::Version;
  std::string group;  // the header of a `Group` section
  bool operator==(const Section&) const = default;
};

struct CategoryGroup {
  std::string_view header;
  std::vector<std::pair<std::string_view, std::string_view>> items;  // (value, name)
};

struct AdvancedOption {
  std::string_view key;
  std::string_view message;  // the label's message id
  std::optional<std::string_view> parent;
  std::string label() const;
};

struct FilterModel {
  std::vector<std::pair<std::string, bool>> versions;  // (name, release), in the tags' order
  std::vector<tervane_core::content::GameVersionTag> game_versions;
  std::vector<CategoryOption> categories;
  std::vector<tervane_core::content::LoaderTag> loaders;
  std::vector<KindAbilities> abilities;
  bool failed = false;
  std::optional<std::string> error;
  bool loaded = false;

  static FilterModel from_core(const tervane_core::content::installed::DiscoverFilters& filters);
  // Emptied and marked failed, keeping `error` when given.
  static FilterModel failure(std::optional<std::string> error);

  std::vector<Section> sections(ProjectKind kind) const;
  // Every name with `all`, else releases only; in the model's order.
  std::vector<std::string_view> version_names(bool all) const;
  std::vector<std::string> loader_options(ProjectKind kind) const;
  std::vector<std::string_view> loaders_not_for(ProjectKind kind) const;
  std::vector<CategoryGroup> category_groups(ProjectKind kind) const;
  std::vector<SortIndex> sorts(ProjectKind kind) const;
  // The first entry for the kind; none when the model has none for it.
  const KindAbilities* abilities_of(ProjectKind kind) const;
  // Whether a category option of the kind with that value sits in the "resolutions" group.
  bool is_resolution(ProjectKind kind, std::string_view value) const;

  bool operator==(const FilterModel&) const = default;
};

// "modpack", "mod", "resourcepack", "shader": the type names loader tags list.
std::string_view type_name(ProjectKind kind) noexcept;
// The exclusions a kind offers, in display order.
std::vector<AdvancedOption> advanced_options(ProjectKind kind);
bool is_advanced_option(ProjectKind kind, std::string_view key);
std::string section_title(const Section& section);
// Inside "performance impact" by level; elsewhere "pokemon" first, then `natural`.
std::weak_ordering category_order(std::string_view group, std::string_view a, std::string_view b);
std::weak_ordering natural(std::string_view a, std::string_view b);

}  // namespace tervane_ui::features::discover::model
