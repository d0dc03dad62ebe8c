// Content sources through the host: which registered plug-ins offer a content catalogue right
// now, with their capabilities and display names, always in registration order (so the first
// source offered or tried is the same on every call), and the clients handed to the content
// services.
//
//   for (auto& client : host->content_clients()) ...        // Modrinth, then CurseForge
//   auto curseforge = host->catalog_client(Catalog::CurseForge);
//
// Nothing is cached: every listing asks every enabled plug-in again (one capabilities call each,
// one after another, 20 s each at most).
#pragma once

#include <memory>
#include <string>

#include "tervane_plugin_api/content.hpp"

namespace tervane_core::plugins {
class PluginHost;
}

namespace tervane_core::plugins::content {

using tervane_plugin_api::content::Capabilities;
using tervane_plugin_api::content::Catalog;

struct PluginContentSource {
  std::string id;
  std::string name;  // in the host's language when listed
  Capabilities capabilities;
};

// The name and failure text of a source that has stopped.
struct StoppedSource {
  std::string name;
  std::string failure;
  bool operator==(const StoppedSource&) const = default;
};

// The core's handle on one content source; every request goes through the host, which outlives
// the client.
class ContentClient {
 public:
  ContentClient(PluginContentSource source, const PluginHost& host) : source_(std::move(source)), host_(&host) {}

  const std::string& id() const noexcept { return source_.id; }
  const std::string& name() const noexcept { return source_.name; }
  const Capabilities& capabilities() const noexcept { return source_.capabilities; }
  const PluginHost& host() const noexcept { return *host_; }

 private:
  PluginContentSource source_;
  const PluginHost* host_;
};

}  // namespace tervane_core::plugins::content
