// `VersionSwitch`: the state of the dialog that replaces one installed content file with
// another version of its project. It fetches nothing: the page hands it the version list and the
// changelogs its host read, asks it which changelog to read next, and tells it how the switch
// ended. The widget draws `rows`, `detail` and `commit` from it.
//
//   VersionSwitch dialog(target);
//   dialog.versions_arrived("sodium", versions);
//   if (auto wanted = dialog.changelog_wanted()) host(intent::LoadChangelog{...});
//
// Plain values; UI thread only.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tervane_core/content/model.hpp"
#include "tervane_core/instances/instance_record.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::instance_detail::content {

using tervane_core::content::Version;

// What the dialog switches, fixed when it opens.
struct SwitchTarget {
  std::string file;  // on disk, ".disabled" included
  std::string source;
  std::string project;
  std::string title;      // the project's title, else the bare file name
  std::string installed;  // the installed version's id
  std::string game_version;
  std::optional<std::string> preferred;  // the update's id when opened from an update key
  std::uint8_t kind = 1;
  tervane_core::instances::Loader loader = tervane_core::instances::Loader::Vanilla;
};

struct VersionRow {
  const Version* version;
  bool fits;
};

// The changelog a version's detail shows, with its format.
struct Changelog {
  std::string text;
  bool html = false;
};

class VersionSwitch {
 public:
  // Each dialog gets its own number, so a widget knows when the page holds another one.
  explicit VersionSwitch(SwitchTarget target);

  // The version list: not arrived yet, the list, or the failure's text.
  using Versions = std::variant<std::monostate, std::vector<Version>, std::string>;

  // Drops an answer for another project; chooses the selection from a list.
  void versions_arrived(std::string_view project, std::expected<std::vector<Version>, std::string> answer);
  // The changelog to read for the selection, at most once per version.
  std::optional<intent::LoadChangelog> changelog_wanted();
  // Only a successful answer for this project and a listed version is kept.
  void changelog_arrived(std::string_view project, std::string_view version, const std::expected<std::string, std::string>& answer);
  // Selects a version; the changelog it needs, when any.
  std::optional<intent::LoadChangelog> select(const std::string& id);

  // Versions whose number holds the search (lower case), fitting or shown anyway.
  std::vector<VersionRow> rows(std::string_view search) const;
  // The first fitting version of the whole list.
  std::optional<std::string> latest() const;
  const Version* selected_version() const;
  // The selected version when it differs from the installed one.
  const Version* commit_target() const;
  bool fits(const Version& version) const;

  // The request the commit key sends, when it may: marks the dialog submitting.
  std::optional<intent::SwitchVersion> submit();
  // The page's send dropped the request: the dialog is idle again.
  void not_sent() { submitting_ = false; }
  // The outcome of the switch: a failure stays open with its text.
  void ended(const std::optional<std::string>& failure);

  const SwitchTarget& target() const { return target_; }
  const Versions& versions() const { return versions_; }
  const std::optional<std::string>& selected() const { return selected_; }
  const std::optional<std::string>& note() const { return note_; }
  bool submitting() const { return submitting_; }
  bool show_incompatible = false;
  std::uint64_t serial() const { return serial_; }

 private:
  std::uint64_t serial_;
  SwitchTarget target_;
  Versions versions_;
  std::optional<std::string> selected_;
  std::optional<std::string> note_;
  std::set<std::string> asked_;
  bool submitting_ = false;
};

// "2024-05-01" from "2024-05-01T10:00:00Z"; empty when the text is shorter or byte 10 is inside
// a character.
std::string_view date_of(std::string_view published);
// The detail's meta line arguments: loaders joined by " / ", the first four game versions by ", ".
std::string loaders_text(const Version& version);
std::string game_versions_text(const Version& version);
// The channel's label id.
std::string_view channel_label(tervane_core::content::ReleaseChannel channel);
Changelog changelog_of(const Version& version);

}  // namespace tervane_ui::instance_detail::content
