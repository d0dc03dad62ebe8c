#include "tervane_ui/instance_detail/content/model.hpp"

#include <algorithm>

#include "tervane_text/characters.hpp"
#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::instance_detail::content {

namespace {

constexpr std::string_view disabled_suffix = ".disabled";

bool contains(std::string_view text, std::string_view key) {
  return tervane_text::unicode_lower(text).find(key) != std::string::npos;
}

bool passes(const ContentEntry& entry, std::uint8_t filter) {
  switch (filter) {
    case filter::all: return true;
    case filter::has_update: return entry.update.has_value();
    case filter::disabled: return !entry.item.enabled;
    default: return !entry.source.has_value();
  }
}

}  // namespace

std::string search_key(std::string_view text) { return tervane_text::unicode_lower(tervane_text::trim(text)); }

std::vector<const ContentEntry*> visible(const std::vector<ContentEntry>& entries, std::string_view search,
                                         std::uint8_t filter) {
  const std::string key = search_key(search);
  std::vector<const ContentEntry*> out;
  for (const ContentEntry& entry : entries) {
    if (!passes(entry, filter)) continue;
    const bool found = key.empty() || contains(title_of(entry), key) || contains(entry.item.file_name, key) ||
                       (entry.source && entry.source->author && contains(*entry.source->author, key));
    if (found) out.push_back(&entry);
  }
  return out;
}

std::vector<ContentUpdateItem> update_items(const std::vector<ContentEntry>& entries) {
  std::vector<ContentUpdateItem> out;
  for (const ContentEntry& entry : entries) {
    if (!entry.source || !entry.update) continue;
    out.push_back({.file = entry.item.file_name,
                   .source = entry.source->source,
                   .project = entry.source->project_id,
                   .version = entry.update->id});
  }
  return out;
}

bool belongs(const PendingDownload& download, std::uint8_t kind) {
  const auto under = [&](std::string_view folder) {
    return download.path.size() > folder.size() && download.path.starts_with(folder) &&
           download.path[folder.size()] == '/';
  };
  const Kind& wanted = kind_at(static_cast<std::size_t>(std::clamp<std::uint8_t>(kind, 1, 3) - 1));
  if (under(wanted.folder)) return true;
  return wanted.code == 1 && std::ranges::none_of(kinds, [&](const Kind& k) { return under(k.folder); });
}

std::vector<const PendingDownload*> pending_of(const std::vector<PendingDownload>& list, std::uint8_t kind) {
  std::vector<const PendingDownload*> out;
  for (const auto& download : list) {
    if (belongs(download, kind)) out.push_back(&download);
  }
  return out;
}

std::string_view bare_name(std::string_view file) {
  while (file.ends_with(disabled_suffix)) file.remove_suffix(disabled_suffix.size());
  return file;
}

std::optional<intent::OpenProject> project_of(const ContentEntry& entry, std::uint8_t kind) {
  if (!entry.source) return std::nullopt;
  const auto& source = *entry.source;
  return intent::OpenProject{
      .source = source.source, .project = source.slug.empty() ? source.project_id : source.slug, .kind = kind};
}

std::uint32_t icon_seed(const ContentEntry& entry) { return live::cover_seed(bare_name(entry.item.file_name)); }

std::string title_of(const ContentEntry& entry) {
  if (entry.source && !entry.source->title.empty()) return entry.source->title;
  return entry.item.name;
}

std::vector<ContentEntry> known_so_far(std::vector<ContentEntry> arrived, const std::vector<ContentEntry>& shown) {
  for (ContentEntry& entry : arrived) {
    if (entry.source) continue;
    const auto same = std::ranges::find_if(shown, [&](const ContentEntry& old) {
      return old.item.name == entry.item.name && old.item.size == entry.item.size &&
             old.item.is_dir == entry.item.is_dir && (!entry.sha1 || (old.sha1 && *old.sha1 == *entry.sha1));
    });
    if (same == shown.end()) continue;
    if (!entry.sha1) entry.sha1 = same->sha1;
    entry.source = same->source;
    entry.update = same->update;
  }
  return arrived;
}

}  // namespace tervane_ui::instance_detail::content
