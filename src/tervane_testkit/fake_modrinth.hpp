#pragma once
// A loopback stand-in for the Modrinth API, answering from fixtures the test adds: projects,
// their versions (listed newest first, in the order added), project members, the search, the
// lookups by file hash and the newest fitting version of a file. Only the routes a game's
// content tab and its version switch use are served; other paths get 404.
//
//   FakeModrinth api;
//   api.project({.id = "AA", .slug = "sodium", .title = "Sodium", .author = "jelly"});
//   api.version({.id = "v1", .project = "AA", .number = "0.5.8", .file_name = "sodium.jar",
//                .bytes = "jar", .url = files.url("/sodium.jar")});
//   options.endpoints.modrinth_api = api.base_url();
//
// Answers are made when a request arrives, so fixtures added later are served from then on.
#include <mutex>
#include <string>
#include <vector>

#include "tervane_testkit/http_server.hpp"

namespace tervane_testkit {

struct ModrinthProject {
  std::string id{};
  std::string slug{};
  std::string title{};
  std::string type = "mod";
  std::string author{};  // the owner's user name; no member when empty
  std::string icon_url{};  // none when empty
};

struct ModrinthVersion {
  std::string id{};
  std::string project{};
  std::string number{};
  std::string channel = "release";  // "release", "beta" or "alpha"
  std::vector<std::string> game_versions{"1.20.1"};
  std::vector<std::string> loaders{"fabric"};
  std::string published = "2024-01-01T00:00:00Z";
  std::string changelog{};  // left out of list answers that ask for no changelog
  bool listed_changelog = true;  // false: only the version's own answer carries it
  std::string file_name{};
  std::string bytes{};  // the file's content: its hash is what a lookup matches
  std::string url{};    // where the file is served
};

class FakeModrinth {
 public:
  FakeModrinth();

  void project(ModrinthProject project);
  void version(ModrinthVersion version);

  // "http://127.0.0.1:PORT", the API root the Modrinth plug-in is given.
  std::string base_url() const { return server_.base_url(); }
  HttpServer& server() { return server_; }
  // The request target (path and query) of every request so far, in arrival order.
  std::vector<std::string> targets() const;
  // Requests to `path` (exact, without query).
  std::uint64_t requests(std::string_view path) const { return server_.requests(path); }

  // The SHA-1 of the bytes in lower-case hex, as Modrinth lists it.
  static std::string sha1_of(std::string_view bytes);

 private:
  HttpResponse answer_project(const HttpRequest& request) const;
  HttpResponse answer_version(const HttpRequest& request) const;
  HttpResponse answer_projects(const HttpRequest& request) const;
  HttpResponse answer_teams(const HttpRequest& request) const;
  HttpResponse answer_search(const HttpRequest& request) const;
  HttpResponse answer_hashes(const HttpRequest& request, bool newest) const;

  mutable std::mutex mutex_;
  std::vector<ModrinthProject> projects_;
  std::vector<ModrinthVersion> versions_;
  HttpServer server_;
};

}  // namespace tervane_testkit
