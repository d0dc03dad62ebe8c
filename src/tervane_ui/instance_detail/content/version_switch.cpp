/*
 * Host answers come in through versions_arrived, changelog_arrived and ended, and the const
 * queries work out rows, latest version and commit target from the stored list on each call. The
 * selection is kept as an id and looked up again on use, so a new list cannot leave it dangling.
 * The Version pointers that rows, selected_version and commit_target return do point into that
 * list, and die when versions_arrived replaces it. Requests leave only as returned intents.
 */
#include "tervane_ui/instance_detail/content/version_switch.hpp"

#include <algorithm>
#include <atomic>

#include "tervane_core/content/fitting.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"

namespace tervane_ui::instance_detail::content {

namespace {

std::uint64_t next_serial() {
  // The counter is raised before it is returned, so the first dialog gets 1.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// Null both before an answer arrives and after a failure; callers treat the two alike.
const std::vector<Version>* list_of(const VersionSwitch::Versions& versions) {
  return std::get_if<std::vector<Version>>(&versions);
}

}  // namespace

VersionSwitch::VersionSwitch(SwitchTarget target) : serial_(next_serial()), target_(std::move(target)) {}

bool VersionSwitch::fits(const Version& version) const {
  return tervane_core::content::fits(version, static_cast<tervane_core::content::ProjectKind>(target_.kind),
                                     target_.game_version, target_.loader);
}

void VersionSwitch::versions_arrived(std::string_view project, std::expected<std::vector<Version>, std::string> answer) {
  // Checked before anything changes, so a late answer for another project leaves list and
  // selection intact.
  if (project != target_.project) return;
  if (!answer) {
    // The old selection id stays, but selected_version returns null because there is no list to
    // find it in.
    versions_ = std::move(answer.error());
    return;
  }
  const std::string& wanted = target_.preferred ? *target_.preferred : target_.installed;
  const auto& list = *answer;
  selected_.reset();
  // The wanted id wins even when it does not fit: with "a" fitting and "b" installed but
  // unfitting, "b" is selected. Only when it is missing from the list does the first fitting
  // version take over.
  if (std::ranges::any_of(list, [&](const Version& v) { return v.id == wanted; })) {
    selected_ = wanted;
  } else if (auto first = std::ranges::find_if(list, [&](const Version& v) { return fits(v); }); first != list.end()) {
    selected_ = first->id;
  }
  // `list` refers into `answer`, so the move has to come after the last search.
  versions_ = std::move(*answer);
}

std::optional<intent::LoadChangelog> VersionSwitch::changelog_wanted() {
  const Version* version = selected_version();
  if (version == nullptr || !tervane_text::trim(version->changelog).empty()) return std::nullopt;
  // The id stays in asked_ whatever the answer, so a failed read is not asked for again by this
  // dialog.
  if (!asked_.insert(version->id).second) return std::nullopt;
  return intent::LoadChangelog{.source = target_.source, .project = target_.project, .version = version->id};
}

void VersionSwitch::changelog_arrived(std::string_view project, std::string_view version,
                                      const std::expected<std::string, std::string>& answer) {
  auto* list = std::get_if<std::vector<Version>>(&versions_);
  if (!answer || list == nullptr || project != target_.project) return;
  // Edits the stored version in place, so pointers already handed out stay valid and see the new
  // text.
  auto found = std::ranges::find_if(*list, [&](const Version& v) { return v.id == version; });
  if (found != list->end()) found->changelog = *answer;
}

std::optional<intent::LoadChangelog> VersionSwitch::select(const std::string& id) {
  // The id is not checked against the list; an unknown one makes selected_version return null.
  selected_ = id;
  return changelog_wanted();
}

std::vector<VersionRow> VersionSwitch::rows(std::string_view search) const {
  std::vector<VersionRow> out;
  const auto* list = list_of(versions_);
  if (list == nullptr) return out;
  const std::string key = tervane_text::unicode_lower(tervane_text::trim(search));
  for (const Version& version : *list) {
    // The search also applies to the installed version. " 1.2 " becomes "1.2" and keeps "1.21"; a
    // blank search keeps every number.
    if (!key.empty() && tervane_text::unicode_lower(version.number).find(key) == std::string::npos) continue;
    const bool fitting = fits(version);
    if (fitting || show_incompatible || version.id == target_.installed) out.push_back({&version, fitting});
  }
  return out;
}

std::optional<std::string> VersionSwitch::latest() const {
  const auto* list = list_of(versions_);
  if (list == nullptr) return std::nullopt;
  // Takes the host's order as it is; no dates are compared.
  auto first = std::ranges::find_if(*list, [&](const Version& v) { return fits(v); });
  if (first == list->end()) return std::nullopt;
  return first->id;
}

const Version* VersionSwitch::selected_version() const {
  const auto* list = list_of(versions_);
  if (list == nullptr || !selected_) return nullptr;
  auto found = std::ranges::find_if(*list, [&](const Version& v) { return v.id == *selected_; });
  return found == list->end() ? nullptr : &*found;
}

const Version* VersionSwitch::commit_target() const {
  const Version* version = selected_version();
  return version != nullptr && version->id != target_.installed ? version : nullptr;
}

std::optional<intent::SwitchVersion> VersionSwitch::submit() {
  const Version* version = commit_target();
  // A second press while a switch is running yields no request.
  if (version == nullptr || submitting_) return std::nullopt;
  submitting_ = true;
  note_.reset();
  return intent::SwitchVersion{.file = target_.file,
                               .source = target_.source,
                               .project = target_.project,
                               .version = version->id,
                               .kind = target_.kind};
}

void VersionSwitch::ended(const std::optional<std::string>& failure) {
  submitting_ = false;
  // No failure means an empty note, which also clears an older one.
  note_ = failure;
}

std::string_view date_of(std::string_view published) {
  if (published.size() < 10) return {};
  // Byte 10 must start a character: a continuation byte is 10xxxxxx.
  if (published.size() > 10 && (static_cast<unsigned char>(published[10]) & 0xC0U) == 0x80U) return {};
  return published.substr(0, 10);
}

std::string loaders_text(const Version& version) {
  std::string out;
  for (const auto& loader : version.loaders) {
    if (!out.empty()) out += " / ";
    out += loader;
  }
  return out;
}

std::string game_versions_text(const Version& version) {
  std::string out;
  // Six versions show the first four, with no mark for the other two.
  const std::size_t shown = std::min<std::size_t>(version.game_versions.size(), 4);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += ", ";
    out += version.game_versions[i];
  }
  return out;
}

std::string_view channel_label(tervane_core::content::ReleaseChannel channel) {
  switch (channel) {
    case tervane_core::content::ReleaseChannel::Alpha: return "instance-content-channel-alpha";
    case tervane_core::content::ReleaseChannel::Beta: return "instance-content-channel-beta";
    case tervane_core::content::ReleaseChannel::Release: return "instance-content-channel-release";
  }
  // Reached only by a value outside the enumerators.
  return "instance-content-channel-release";
}

Changelog changelog_of(const Version& version) {
  return Changelog{.text = version.changelog,
                   .html = version.changelog_format == tervane_core::content::TextFormat::Html};
}

}  // namespace tervane_ui::instance_detail::content
