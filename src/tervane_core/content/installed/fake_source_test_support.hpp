#pragma once
// The part every fake content source of these tests shares: its manifest, capabilities and an
// empty search. Each test derives its own source and answers what it looks at.

#include <string>
#include <utility>

#include "tervane_core/content/client.hpp"
#include "tervane_plugin_api/plugin.hpp"

namespace tervane_core::content::installed::testing {

class FakeSource : public tervane_plugin_api::plugin::Plugin, public api::ContentSource {
 public:
  explicit FakeSource(std::string id = "test.source", std::string name = "Source",
                      api::Catalog catalog = api::Catalog::Modrinth,
                      api::FingerprintKind fingerprint = api::FingerprintKind::Sha1)
      : id_(std::move(id)), name_(std::move(name)), catalog_(catalog), fingerprint_(fingerprint) {}

  tervane_plugin_api::plugin::Manifest manifest() const override {
    tervane_plugin_api::plugin::Manifest out;
    out.id = id_;
    out.name = tervane_plugin_api::plugin::Words{name_, name_};
    out.enabled_by_default = true;
    return out;
  }
  const api::ContentSource* content_source() const override { return this; }
  api::Capabilities capabilities() const override {
    api::Capabilities capabilities;
    capabilities.fingerprints = {fingerprint_};
    capabilities.catalog = catalog_;
    return capabilities;
  }
  tervane_plugin_api::plugin::PluginResult<api::SearchPage> search(tervane_plugin_api::plugin::HostContext&,
                                                                   const api::SearchQuery&) const override {
    return {};
  }

 private:
  std::string id_;
  std::string name_;
  api::Catalog catalog_;
  api::FingerprintKind fingerprint_;
};

}  // namespace tervane_core::content::installed::testing
