/*
 * Turns folder paths and file entries into the text and rows of a one-folder-at-a-time file list.
 * A path is built by entry_path when a row is made and handed to the row's callback on a click,
 * while parent_folder undoes that step for going back up. An empty folder stands for the top in
 * these path helpers, so none of them puts a slash in front of a name there. Nothing is kept
 * between calls; the current time is passed in.
 */
#include "tervane_ui/instance_detail/diagnostics/files.hpp"

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::instance_detail::diagnostics::files {

// A name without a slash, such as "logs", gives the empty top folder, and the empty folder gives
// itself, so repeated calls stop there.
std::string parent_folder(std::string_view folder) {
  const auto slash = folder.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(folder.substr(0, slash));
}

std::string place_text(std::string_view folder) {
  if (folder.empty()) return i18n::said("instance-diagnostics-game-dir");
  std::string spaced;
  for (const char c : folder) {
    if (c == '/') {
      spaced += " / ";
    } else {
      spaced += c;
    }
  }
  return i18n::current_loader().format("instance-diagnostics-path", {{"folder", spaced}});
}

std::string entry_path(std::string_view folder, std::string_view name) {
  return folder.empty() ? std::string(name) : std::string(folder) + "/" + std::string(name);
}

std::vector<const FileEntry*> matching(std::span<const FileEntry> entries, std::string_view search) {
  const std::string wanted = tervane_text::unicode_lower(tervane_text::trim(search));
  std::vector<const FileEntry*> kept;
  for (const auto& entry : entries) {
    if (wanted.empty() || tervane_text::unicode_lower(entry.name).find(wanted) != std::string::npos) {
      // The result points into the caller's entries, so those must outlive it and stay unmoved.
      kept.push_back(&entry);
    }
  }
  return kept;
}

std::string detail_line(const FileEntry& entry, std::uint64_t now) {
  const std::string age = live::relative_time(entry.modified, now).text();
  if (entry.is_dir) return i18n::current_loader().format("instance-files-folder-meta", {{"time", age}});
  return panels::labels::size_label(entry.size) + " \u00B7 " + age;
}

QWidget* file_row(std::size_t index, std::string_view folder, const FileEntry& entry, std::uint64_t now,
                  const std::function<void(const std::string& path)>& open,
                  const std::function<void(const std::string& path)>& reveal, const kit::KitColors& colors) {
  // Built up front and captured by value with the callback, because the click comes after this
  // call's references are gone.
  const std::string path = entry_path(folder, entry.name);
  key::KeySpec key =
      entry.is_dir ? kit::ghost(key::KeySpec("file-open", index).id, i18n::text("common-open"), [open, path] { open(path); })
                   : kit::ghost(key::KeySpec("file-reveal", index).id, i18n::text("instance-files-reveal"),
                                [reveal, path] { reveal(path); });
  QWidget* row = kit::row(entry.name, detail_line(entry, now), nullptr, new key::KeyButton(key), colors);
  row->setObjectName(QStringLiteral("file-row-%1").arg(index));
  return row;
}

}  // namespace tervane_ui::instance_detail::diagnostics::files
