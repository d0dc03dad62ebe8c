// The records of a game's content tab: its rows with what each file was recognised as and its
// update, the outcome of each file of a delete, enable or disable, and a source's Discover
// filter choices.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/content/client.hpp"
#include "tervane_core/content/installed/content_error.hpp"
#include "tervane_core/content/installed/items.hpp"
#include "tervane_core/content/model.hpp"

namespace tervane_core::content::installed {

struct Recognized;

namespace sources {

// What a row was recognised as; without a known summary `slug` is the project id and the other
// summary fields are empty or absent.
struct ContentSource {
  std::string source{};
  std::string source_name{};
  std::string project_id{};
  std::string slug{};
  std::string title{};
  std::string version_id{};
  std::string version_number{};
  std::string page_url{};
  std::optional<std::string> author{};
  std::optional<std::string> icon_url{};
  bool operator==(const ContentSource&) const = default;
};

}  // namespace sources

struct ContentEntry {
  ContentItem item{};
  std::optional<std::string> sha1{};
  std::optional<sources::ContentSource> source{};
  std::optional<Version> update{};
  bool operator==(const ContentEntry&) const = default;
};

struct ContentList {
  std::vector<ContentEntry> entries{};
  std::optional<std::string> failures{};  // recognition's failure texts joined with "; "
  bool partial = false;                   // set exactly when `failures` is
  bool operator==(const ContentList&) const = default;
};

// What one file operation did.
struct Unchanged {
  bool operator==(const Unchanged&) const = default;
};
struct Toggled {
  std::string name{};  // the file's new name
  bool operator==(const Toggled&) const = default;
};
struct Removed {
  bool operator==(const Removed&) const = default;
};
using ContentEffect = std::variant<Unchanged, Toggled, Removed>;

// One file of a delete, enable or disable.
struct ContentChange {
  std::string file{};  // as asked for
  std::expected<ContentEffect, ContentError> outcome{};
  bool recorded = true;  // false only when the file changed but its history entry could not be written
};

struct DiscoverFilters {
  std::string source{};
  std::vector<KindAbilities> kinds{};
  std::vector<CategoryTag> categories{};
  std::vector<GameVersionTag> game_versions{};
  std::vector<LoaderTag> loaders{};
  bool operator==(const DiscoverFilters&) const = default;
};

// Each source's filters as first read this run.
struct DiscoverFilterCache {
  std::mutex mutex;
  std::map<std::string, DiscoverFilters> by_source;
};

}  // namespace tervane_core::content::installed
