// The release notes of the launcher's own versions, compiled into the program in Chinese and
// English, and the choice of which to show after an update.
//
//   for (const ReleaseNotes* notes : since(settings.release_notes_seen, launcher_version)) ...
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::release_notes {

struct ReleaseNotes {
  std::string_view version;  // without a leading "v"
  std::string_view chinese;  // Markdown
  std::optional<std::string_view> english;

  // The text to show in `locale`: English when asked for and present, else Chinese.
  std::string_view text_in(i18n::Locale locale) const;
};

// Every release, oldest first; the last is the running version.
std::span<const ReleaseNotes> embedded();

// The releases of `list` to show, newest first: with no seen version (or one that is not a
// version) only the running one; otherwise those newer than `seen` up to `running`. Nothing
// when `running` is not a version. Entries whose version does not parse are skipped.
std::vector<const ReleaseNotes*> pick(std::span<const ReleaseNotes> list, std::optional<std::string_view> seen,
                                      std::string_view running);
// `pick` over the embedded notes.
std::vector<const ReleaseNotes*> since(std::optional<std::string_view> seen, std::string_view running);

}  // namespace tervane_ui::release_notes
