// For the review tool's `--discover`: a loopback stand-in for the Modrinth API (the test kit's
// server) that answers every search with the same sample page; the tag lists are not served.
#pragma once

#include <string>

#include "tervane_testkit/http_server.hpp"

namespace tervane_app::review {

class DiscoverPeer {
 public:
  DiscoverPeer() {
    server_.route("GET", "/v3/search", tervane_testkit::HttpResponse::ok(sample, "application/json"));
  }
  std::string base_url() const { return server_.base_url(); }

 private:
  static constexpr const char* sample = R"({"total_hits": 1284, "hits": [
    {"project_id": "AANobbMI", "slug": "sodium", "name": "Sodium", "author": "jellysquid3",
     "summary": "The fastest and most compatible rendering optimization mod for Minecraft.",
     "project_types": ["mod"], "display_categories": ["optimization", "fabric"], "loaders": ["quilt", "neoforge", "fabric"],
     "downloads": 61234567, "follows": 23000, "date_created": "2020-11-01T00:00:00Z", "date_modified": "2026-11-30T09:00:00Z",
     "project_loader_fields": {"environment": ["client_only"]}},
    {"project_id": "P7ds", "slug": "storage-drawers", "name": "Storage Drawers", "author": "Texelsaur",
     "summary": "Compartmental storage for your base, with upgrades and a controller.",
     "project_types": ["mod"], "categories": ["storage", "utility", "technology", "decoration", "tweaks", "game-mechanics"],
     "loaders": ["forge", "neoforge"], "downloads": 8123, "follows": 410, "date_modified": "2026-12-10T08:00:00Z"},
    {"project_id": "X2y9", "slug": "", "name": "Farmer's Delight", "organization": "vectorwing",
     "summary": "Expands cooking and farming with new crops and meals.",
     "project_types": ["mod"], "categories": ["food", "adventure"], "loaders": ["fabric", "forge"],
     "downloads": 999, "follows": 12, "date_modified": "soon"}
  ]})";
  tervane_testkit::HttpServer server_;
};

}  // namespace tervane_app::review
