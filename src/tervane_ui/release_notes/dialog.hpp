// The release-notes dialog of the main window: after an update it shows every release newer
// than the one last shown ("release-notes-updated"); from the settings page it shows the
// running release ("release-notes-title"). Several releases each carry their version chip and
// stand apart by a rule; items are numbered "release-notes-item-1", -2, ... across them.
//
//   dialog::show(since(seen, launcher_version), false, window, endpoints.tervane_site);
//
// UI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/release_notes/notes.hpp"
#include "tervane_ui/release_notes/text.hpp"

class QWidget;

namespace tervane_ui::release_notes::dialog {

inline constexpr int width_px = 520;

// The changelog page of the application's site in the interface language.
std::string changelog_address(std::string_view site, i18n::Locale locale);

// One release: its version chip when asked, the summary and the sections.
QWidget* release(std::string_view version, const Notes& notes, bool show_version, int& counter,
                 const kit::Body& colors);
// One section: its numbered items, under the section's title when it has one.
QWidget* section_block(const Section& section, int& counter, const kit::Body& colors);

// Opens the dialog over `window` with `releases` (newest first); nothing for an empty list.
// `on_request`: opened from the settings page rather than after an update. Answers the panel.
QWidget* show(const std::vector<const ReleaseNotes*>& releases, bool on_request, QWidget* window,
              std::string_view site);

}  // namespace tervane_ui::release_notes::dialog
