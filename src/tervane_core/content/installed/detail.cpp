// What the project detail page and the version switch dialog read from a source.
#include <algorithm>
#include <future>

#include "tervane_core/content/installed/content_service.hpp"

namespace tervane_core::content::installed {
namespace {

// Newest first for RFC 3339 texts; equal times keep the source's order.
void newest_first(std::vector<Version>& versions) {
  // Comparing the texts gives time order as long as they share one offset and precision:
  // "2025-01-01T00:00:00Z" is greater than "2024-01-01T00:00:00Z" and comes first. An empty time
  // sorts last.
  std::ranges::stable_sort(versions, [](const Version& a, const Version& b) { return a.published > b.published; });
}

}  // namespace

// Reads the description and the version list at the same time, so the wait is about that of the
// slower request. Either failure fails the whole detail.
Result<ProjectDetail> Content::project_detail(std::string_view source, std::string_view project) const {
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  // The task refers to the local client and the caller's text. That holds because the future is
  // waited for below, and a future from std::async also waits in its destructor.
  auto listed = std::async(std::launch::async, [&] { return client->versions(std::string(project)); });
  auto described = client->project(std::string(project));
  auto versions = listed.get();
  // When both requests fail, the project's error is the one reported.
  if (!described) return std::unexpected(ServiceError(described.error()));
  if (!versions) return std::unexpected(ServiceError(versions.error()));
  newest_first(*versions);
  return ProjectDetail{.project = std::move(*described),
                       .versions = std::move(*versions),
                       .source = client->id(),
                       .source_name = client->name()};
}

Result<std::vector<Version>> Content::project_versions(std::string_view source, std::string_view project) const {
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  // Unlike the detail above, this list is asked for with its changelogs.
  auto versions = client->versions_with_changelog(std::string(project));
  if (!versions) return std::unexpected(ServiceError(versions.error()));
  newest_first(*versions);
  return std::move(*versions);
}

Result<std::string> Content::version_changelog(std::string_view source, std::string_view project,
                                               std::string_view version_id) const {
  auto client = content_client(source);
  if (!client) return std::unexpected(client.error());
  auto text = client->changelog(std::string(project), std::string(version_id));
  if (!text) return std::unexpected(ServiceError(text.error()));
  return std::move(*text);
}

}  // namespace tervane_core::content::installed
