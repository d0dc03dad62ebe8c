/*
 * Finds the plug-ins that answer as content sources and builds clients and lookups on that list.
 * `content_sources` makes the capability calls and records each id that answers; the client
 * methods go through it again, so even a lookup of one id costs a full round of calls. The stopped
 * and failed lookups read plug-in status instead, and the recorded ids tell a stopped source from
 * some other failed plug-in.
 */
#include "tervane_core/plugins/content.hpp"

#include <algorithm>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_runtime/thread_annotations.hpp"

namespace tervane_core::plugins {

using content::Capabilities;
using content::ContentClient;
using content::PluginContentSource;
using tervane_plugin_api::content::ContentSource;

std::vector<PluginContentSource> PluginHost::content_sources() const {
  const auto locale = locale_tag();
  const auto& order = registry().order;
  std::vector<std::pair<std::size_t, PluginContentSource>> listing;
  for (const auto& info : list()) {
    const auto& id = info.manifest.id;
    auto capabilities = call_content(
        id, [](const ContentSource& source, Context&) -> PluginResult<Capabilities> { return source.capabilities(); });
    // A plug-in that gives no capabilities is left out, and the others are still listed.
    if (!capabilities) continue;
    {
      // Taken after the plug-in has answered, so a slow call does not hold up other users of the
      // set.
      tervane_runtime::MutexLock lock(content_seen_lock_);
      content_sources_seen_.insert(id);
    }
    // Registration order, not id order: the built-in list puts Modrinth before CurseForge.
    const auto position = static_cast<std::size_t>(std::ranges::find(order, id) - order.begin());
    listing.emplace_back(position, PluginContentSource{id, info.manifest.name.get(*locale), std::move(*capabilities)});
  }
  // With "z.mirror" registered before "a.mirror", the listing by id yields positions 1, 0; sorting
  // on the position alone puts "z.mirror" first again.
  std::ranges::stable_sort(listing, {}, &std::pair<std::size_t, PluginContentSource>::first);
  std::vector<PluginContentSource> out;
  for (auto& [key, source] : listing) out.push_back(std::move(source));
  return out;
}

std::vector<ContentClient> PluginHost::content_clients() const {
  std::vector<ContentClient> out;
  for (auto& source : content_sources()) out.emplace_back(std::move(source), *this);
  return out;
}

// The match is exact, including case. Nullopt also covers a source that is switched off or did not
// answer this time.
std::optional<ContentClient> PluginHost::content_client_for(std::string_view id) const {
  for (auto& source : content_sources())
    if (source.id == id) return ContentClient(std::move(source), *this);
  return std::nullopt;
}

// The first registered match wins. A source whose capabilities name no catalogue matches none.
std::optional<ContentClient> PluginHost::catalog_client(content::Catalog catalog) const {
  for (auto& client : content_clients())
    if (client.capabilities().catalog == catalog) return std::move(client);
  return std::nullopt;
}

std::optional<content::StoppedSource> PluginHost::stopped_content_source() const {
  std::set<std::string> seen;
  {
    tervane_runtime::MutexLock lock(content_seen_lock_);
    // Copied so that `list()` below runs without this lock held.
    seen = content_sources_seen_;
  }
  const auto locale = locale_tag();
  for (const auto& info : list()) {
    if (info.status.kind == PluginStatus::Kind::Failed && seen.contains(info.manifest.id))
      return content::StoppedSource{info.manifest.name.get(*locale), info.status.failure};
  }
  return std::nullopt;
}

// Does not consult the recorded ids, so it also names a plug-in that failed before it ever
// answered as a source.
std::optional<content::StoppedSource> PluginHost::failed_source(std::string_view id) const {
  auto info = plugin_by_id(id);
  if (!info || info->status.kind != PluginStatus::Kind::Failed) return std::nullopt;
  return content::StoppedSource{info->manifest.name.get(*locale_tag()), info->status.failure};
}

}  // namespace tervane_core::plugins
