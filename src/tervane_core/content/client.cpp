#include "tervane_core/content/client.hpp"

#include <algorithm>

#include "tervane_core/content/conversions.hpp"
#include "tervane_core/content/fitting.hpp"
#include "tervane_core/plugins/plugin_host.hpp"

namespace tervane_core::content {

namespace {

using plugins::PluginHost;
using plugins::PluginStatus;
using tervane_plugin_api::plugin::HostContext;
using tervane_plugin_api::plugin::PluginResult;

std::string stopped(const std::string& name, const std::string& reason) { return name + " stopped: " + reason; }

}  // namespace

DiscoverError::operator ServiceError() const { return ServiceError::from_discovery(kind_ == Kind::NoSource, message_); }

KindAbilities abilities_from(const api::KindSupport& support) {
  KindAbilities out;
  for (auto sort : support.sorts)
    if (auto index = sort_from_api(sort)) out.sorts.push_back(*index);
  if (!support.web_base.empty()) out.browse_url = support.web_base;
  out.game_versions = support.max_game_versions != 0;
  out.categories = support.categories.has_value();
  out.loaders = support.loaders.has_value();
  out.environment = support.environment;
  out.license = support.open_source;
  out.hide_projects = support.exclude_projects;
  out.advanced = support.exclude_disclosures || support.exclude_kinds;
  out.exclusions =
      (support.categories && support.categories->exclusions) || (support.loaders && support.loaders->exclusions);
  out.kind = kind_from_api(support.kind);
  return out;
}

TextFormat ContentClient::text_format() const noexcept { return format_from_api(capabilities().flavour); }

std::optional<Catalog> ContentClient::catalog() const noexcept {
  if (!capabilities().catalog) return std::nullopt;
  return *capabilities().catalog == api::Catalog::Modrinth ? Catalog::Modrinth : Catalog::CurseForge;
}

template <class T, class F>
DiscoverResult<T> ContentClient::call(F operation) const {
  auto answer = handle_.host().call_content(
      id(), [operation = std::move(operation)](const api::ContentSource& source, HostContext& context) {
        return operation(source, context);
      });
  if (!answer) return std::unexpected(unavailable());
  return std::move(*answer);
}

DiscoverError ContentClient::unavailable() const {
  const auto& host = handle_.host();
  auto info = host.plugin_by_id(id());
  if (!info || info->status.kind == PluginStatus::Kind::Disabled) return DiscoverError::no_source();
  if (info->status.kind == PluginStatus::Kind::Failed)
    return DiscoverError::plugin(stopped(name(), info->status.failure));
  const auto& entries = host.registry().entries;
  if (auto found = entries.find(id()); found != entries.end()) {
    if (auto failure = found->second->last_failure())
      return DiscoverError::plugin(name() + " did not answer: " + *failure);
  }
  return DiscoverError::plugin(name() + " did not answer");
}

DiscoverResult<SearchPage> ContentClient::search(const SearchRequest& request) const {
  auto query = query_to_api(request);
  const auto& kinds = capabilities().kinds;
  auto support = std::ranges::find(kinds, query.kind, &api::KindSupport::kind);
  if (support == kinds.end()) return SearchPage{};
  auto page = call<api::SearchPage>(
      [query = fit_query(std::move(query), *support)](const api::ContentSource& source, HostContext& context) {
        return source.search(context, query);
      });
  if (!page) return std::unexpected(page.error());
  return page_from_api(std::move(*page));
}

DiscoverResult<Project> ContentClient::project(const std::string& project_id) const {
  auto project = call<api::Project>([project_id](const api::ContentSource& source, HostContext& context) {
    return source.project(context, project_id);
  });
  if (!project) return std::unexpected(project.error());
  return project_from_api(std::move(*project), text_format());
}

DiscoverResult<std::vector<Version>> ContentClient::versions(const std::string& project_id) const {
  return versions_in(project_id, false);
}

DiscoverResult<std::vector<Version>> ContentClient::versions_with_changelog(const std::string& project_id) const {
  return versions_in(project_id, true);
}

DiscoverResult<std::vector<Version>> ContentClient::versions_in(const std::string& project_id,
                                                                bool include_changelog) const {
  auto versions = call<std::vector<api::Version>>(
      [project_id, include_changelog](const api::ContentSource& source, HostContext& context) {
        return source.versions(context, project_id, include_changelog);
      });
  if (!versions) return std::unexpected(versions.error());
  std::vector<Version> out;
  out.reserve(versions->size());
  for (auto& version : *versions) out.push_back(version_from_api(std::move(version), text_format()));
  return out;
}

DiscoverResult<std::string> ContentClient::changelog(const std::string& project_id,
                                                     const std::string& version_id) const {
  return call<std::string>([project_id, version_id](const api::ContentSource& source, HostContext& context) {
    return source.changelog(context, project_id, version_id);
  });
}

DiscoverResult<Filters> ContentClient::filters() const {
  auto choices = call<api::FilterChoices>(
      [](const api::ContentSource& source, HostContext& context) { return source.filter_choices(context); });
  if (!choices) return std::unexpected(choices.error());
  Filters out;
  for (auto& tag : choices->categories) out.categories.push_back(category_from_api(std::move(tag)));
  for (auto& tag : choices->game_versions) out.game_versions.push_back(game_version_from_api(std::move(tag)));
  for (auto& tag : choices->loaders) out.loaders.push_back(loader_from_api(std::move(tag)));
  return out;
}

std::vector<api::FileIdentity> ContentClient::identities(const std::vector<FileHashes>& files) const {
  const auto& kinds = capabilities().fingerprints;
  const bool sha1 = std::ranges::find(kinds, api::FingerprintKind::Sha1) != kinds.end();
  const bool murmur2 = std::ranges::find(kinds, api::FingerprintKind::Murmur2) != kinds.end();
  std::vector<api::FileIdentity> out;
  for (const auto& file : files) {
    api::FileIdentity identity{file.sha1, {}};
    if (sha1) identity.hashes.push_back({api::FingerprintKind::Sha1, file.sha1, 0});
    if (murmur2 && file.murmur2) identity.hashes.push_back({api::FingerprintKind::Murmur2, {}, *file.murmur2});
    if (!identity.hashes.empty()) out.push_back(std::move(identity));
  }
  return out;
}

bool ContentClient::wants_murmur2() const noexcept {
  const auto& kinds = capabilities().fingerprints;
  return !kinds.empty() && std::ranges::all_of(kinds, [](auto kind) { return kind == api::FingerprintKind::Murmur2; });
}

std::vector<KindAbilities> ContentClient::abilities() const {
  std::vector<KindAbilities> out;
  for (const auto& support : capabilities().kinds) out.push_back(abilities_from(support));
  return out;
}

DiscoverResult<std::map<std::string, Version>> ContentClient::identify(const std::vector<FileHashes>& files) const {
  auto identities = this->identities(files);
  if (identities.empty()) return std::map<std::string, Version>{};
  auto answer = call<api::VersionsByKey>(
      [identities = std::move(identities)](const api::ContentSource& source, HostContext& context) {
        return source.identify(context, identities);
      });
  if (!answer) return std::unexpected(answer.error());
  return versions_by_key(std::move(*answer), text_format());
}

DiscoverResult<std::map<std::string, Version>> ContentClient::latest_for(const std::vector<FileHashes>& files,
                                                                         const std::string& game_version,
                                                                         instances::Loader loader) const {
  auto identities = this->identities(files);
  if (identities.empty()) return std::map<std::string, Version>{};
  std::optional<std::string> loader_text;
  if (auto text = loader_name(loader)) loader_text = std::string(*text);
  auto answer = call<api::VersionsByKey>([identities = std::move(identities), game_version, loader_text](
                                             const api::ContentSource& source, HostContext& context) {
    return source.latest_for(context, identities, game_version, loader_text);
  });
  if (!answer) return std::unexpected(answer.error());
  return versions_by_key(std::move(*answer), text_format());
}

DiscoverResult<std::vector<ProjectSummary>> ContentClient::project_summaries(
    const std::vector<std::string>& project_ids) const {
  auto answer =
      call<std::vector<api::ProjectSummary>>([project_ids](const api::ContentSource& source, HostContext& context) {
        return source.project_summaries(context, project_ids);
      });
  if (!answer) return std::unexpected(answer.error());
  std::vector<ProjectSummary> out;
  for (auto& summary : *answer) out.push_back(summary_from_api(std::move(summary)));
  return out;
}

DiscoverResult<std::vector<ResolvedFile>> ContentClient::resolve_files(
    const std::vector<std::pair<std::string, std::string>>& refs) const {
  std::vector<api::VersionRef> list;
  for (const auto& [project, version] : refs) list.push_back({project, version});
  auto answer = call<std::vector<api::ResolvedFile>>(
      [list = std::move(list)](const api::ContentSource& source, HostContext& context) {
        return source.resolve_files(context, list);
      });
  if (!answer) return std::unexpected(answer.error());
  std::vector<ResolvedFile> out;
  for (auto& file : *answer) out.push_back(resolved_from_api(std::move(file)));
  return out;
}

std::vector<ContentClient> content_clients(const PluginHost& host) {
  std::vector<ContentClient> out;
  for (auto& handle : host.content_clients()) out.emplace_back(std::move(handle));
  return out;
}

std::optional<ContentClient> catalog_client(const PluginHost& host, Catalog catalog) {
  auto handle = host.catalog_client(catalog == Catalog::Modrinth ? api::Catalog::Modrinth : api::Catalog::CurseForge);
  if (!handle) return std::nullopt;
  return ContentClient(std::move(*handle));
}

DiscoverResult<ContentClient> content_client(const PluginHost& host, std::string_view id) {
  if (auto handle = host.content_client_for(id)) return ContentClient(std::move(*handle));
  if (auto failed = host.failed_source(id))
    return std::unexpected(DiscoverError::plugin(stopped(failed->name, failed->failure)));
  return std::unexpected(DiscoverError::no_source());
}

}  // namespace tervane_core::content
