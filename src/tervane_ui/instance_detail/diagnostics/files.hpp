// The files part of the diagnostics tab: one folder of the game at a time. The folder is a
// path relative to the game folder with forward slashes, empty for the game folder itself.
//
//   parent_folder("logs/old") == "logs";  place_text("logs/old") is "Game folder / logs / old"
//   auto rows = files::matching(entries, "LOG");
//
// UI thread only (`file_row`); the rest is pure.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/diagnostics/problems.hpp"
#include "tervane_ui/kit/frame.hpp"

namespace tervane_ui::instance_detail::diagnostics::files {

using tervane_core::diagnostics::problems::FileEntry;

// The text before the last slash, or empty.
std::string parent_folder(std::string_view folder);
// "instance-diagnostics-game-dir" at the game folder, else "instance-diagnostics-path" with
// each slash spaced.
std::string place_text(std::string_view folder);
// The entry's path from the game folder.
std::string entry_path(std::string_view folder, std::string_view name);
// The entries whose lower-cased name holds the trimmed, lower-cased search; all for a blank one.
std::vector<const FileEntry*> matching(std::span<const FileEntry> entries, std::string_view search);
// "instance-files-folder-meta" for a folder, "{size} · {age}" for anything else.
std::string detail_line(const FileEntry& entry, std::uint64_t now);

// One row: the name, its detail line and its key ("file-open" for a folder, else "file-reveal").
QWidget* file_row(std::size_t index, std::string_view folder, const FileEntry& entry, std::uint64_t now,
                  const std::function<void(const std::string& path)>& open,
                  const std::function<void(const std::string& path)>& reveal, const kit::KitColors& colors);

}  // namespace tervane_ui::instance_detail::diagnostics::files
