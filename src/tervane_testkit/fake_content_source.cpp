#include "tervane_testkit/fake_content_source.hpp"

namespace tervane_testkit {

namespace content = tervane_plugin_api::content;
namespace plugin = tervane_plugin_api::plugin;

FakeContentSource::FakeContentSource(std::string id, std::string name, content::Catalog catalog,
                                     content::FingerprintKind fingerprint)
    : id_(std::move(id)), name_(std::move(name)), catalog_(catalog), fingerprint_(fingerprint) {}

plugin::Manifest FakeContentSource::manifest() const {
  plugin::Manifest out;
  out.id = id_;
  out.name = plugin::Words{name_, name_};
  out.enabled_by_default = true;
  return out;
}

content::Capabilities FakeContentSource::capabilities() const {
  content::Capabilities capabilities;
  capabilities.fingerprints = {fingerprint_};
  capabilities.catalog = catalog_;
  std::lock_guard lock(mutex_);
  if (!every_kind_) return capabilities;
  const content::PickSupport picks{.max_picks = 16, .exclusions = true, .match_any = true, .match_all = true};
  for (auto kind : {content::ProjectKind::Modpack, content::ProjectKind::Mod, content::ProjectKind::ResourcePack,
                    content::ProjectKind::Shader}) {
    capabilities.kinds.push_back({.sorts = {content::Sort::Relevance, content::Sort::Downloads, content::Sort::Follows,
                                            content::Sort::Newest, content::Sort::Updated},
                                  .web_base = {},
                                  .categories = picks,
                                  .loaders = picks,
                                  .max_game_versions = 16,
                                  .environment = true,
                                  .open_source = true,
                                  .exclude_projects = true,
                                  .exclude_disclosures = true,
                                  .exclude_kinds = true,
                                  .kind = kind});
  }
  return capabilities;
}

FakeContentSource::SearchAnswer FakeContentSource::search(plugin::HostContext&, const content::SearchQuery& query) const {
  std::unique_lock lock(mutex_);
  const std::size_t ticket = queries_.size();
  queries_.push_back(query);
  arrived_.notify_all();
  if (!hold_) return answer_;
  // Within the host's deadline, so a forgotten release fails the search instead of hanging.
  if (!arrived_.wait_for(lock, std::chrono::seconds(15), [&] { return released_.contains(ticket); })) {
    return std::unexpected(plugin::PluginError::unavailable("the test never released this search"));
  }
  return released_.at(ticket);
}

plugin::PluginResult<content::FilterChoices> FakeContentSource::filter_choices(plugin::HostContext& host) const {
  std::unique_lock lock(mutex_);
  ++filter_calls_;
  if (filters_) return *filters_;
  lock.unlock();
  return ContentSource::filter_choices(host);
}

void FakeContentSource::answer_searches(SearchAnswer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void FakeContentSource::serve_every_kind() {
  std::lock_guard lock(mutex_);
  every_kind_ = true;
}

void FakeContentSource::hold_searches() {
  std::lock_guard lock(mutex_);
  hold_ = true;
}

void FakeContentSource::release(std::size_t search, SearchAnswer answer) {
  std::lock_guard lock(mutex_);
  released_.insert_or_assign(search, std::move(answer));
  arrived_.notify_all();
}

bool FakeContentSource::wait_for_searches(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return queries_.size() >= count; });
}

std::vector<content::SearchQuery> FakeContentSource::queries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

void FakeContentSource::set_filters(plugin::PluginResult<content::FilterChoices> filters) {
  std::lock_guard lock(mutex_);
  filters_ = std::move(filters);
}

std::size_t FakeContentSource::filter_calls() const {
  std::lock_guard lock(mutex_);
  return filter_calls_;
}

}  // namespace tervane_testkit
