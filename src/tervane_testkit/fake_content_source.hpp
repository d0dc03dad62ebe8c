// A content-source plug-in for tests that stands in for a catalogue: it answers searches and
// filter choices as set, and can hold each search until the test releases it, so answers
// arrive in any order. Tests derive from it to answer the other operations they look at.
//
//   auto source = std::make_shared<FakeContentSource>("test.source", "Source");
//   source->serve_every_kind();                     // else searches never reach it
//   source->hold_searches();
//   ... two searches start ...
//   ASSERT_TRUE(source->wait_for_searches(2));
//   source->release(1, page_b);                     // the later search answers first
//   source->release(0, page_a);
//
// Thread-safe: the plug-in host calls it on its blocking pool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tervane_plugin_api/content.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_testkit {

class FakeContentSource : public tervane_plugin_api::plugin::Plugin, public tervane_plugin_api::content::ContentSource {
 public:
  using SearchAnswer = tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::content::SearchPage>;

  explicit FakeContentSource(std::string id = "test.source", std::string name = "Source",
                             tervane_plugin_api::content::Catalog catalog = tervane_plugin_api::content::Catalog::Modrinth,
                             tervane_plugin_api::content::FingerprintKind fingerprint =
                                 tervane_plugin_api::content::FingerprintKind::Sha1);

  tervane_plugin_api::plugin::Manifest manifest() const override;
  const tervane_plugin_api::content::ContentSource* content_source() const override { return this; }
  tervane_plugin_api::content::Capabilities capabilities() const override;
  SearchAnswer search(tervane_plugin_api::plugin::HostContext& host,
                      const tervane_plugin_api::content::SearchQuery& query) const override;
  tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::content::FilterChoices> filter_choices(
      tervane_plugin_api::plugin::HostContext& host) const override;

  // Lists every project kind in the capabilities, all sorts and filters supported. Before the
  // host reads them.
  void serve_every_kind();
  // Searches answer at once with this page until `hold_searches`.
  void answer_searches(SearchAnswer answer);
  // From now on each search waits for its `release` (searches are numbered from 0 in arrival).
  void hold_searches();
  void release(std::size_t search, SearchAnswer answer);
  // Whether that many searches arrived within the limit.
  bool wait_for_searches(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
  std::vector<tervane_plugin_api::content::SearchQuery> queries() const;
  // Until set, filter choices are refused as by any source that lists no projects.
  void set_filters(tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::content::FilterChoices> filters);
  std::size_t filter_calls() const;

 private:
  std::string id_;
  std::string name_;
  tervane_plugin_api::content::Catalog catalog_;
  tervane_plugin_api::content::FingerprintKind fingerprint_;
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  mutable std::vector<tervane_plugin_api::content::SearchQuery> queries_;
  mutable std::map<std::size_t, SearchAnswer> released_;
  mutable std::size_t filter_calls_ = 0;
  SearchAnswer answer_;
  bool hold_ = false;
  bool every_kind_ = false;
  std::optional<tervane_plugin_api::plugin::PluginResult<tervane_plugin_api::content::FilterChoices>> filters_;
};

}  // namespace tervane_testkit
