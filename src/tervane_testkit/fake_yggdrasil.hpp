// A scripted Yggdrasil authentication server on a loopback `HttpServer`: accounts with
// passwords and characters, the four sign-in requests plus sign-out, the metadata document at
// the API root, and the API-location header on the server's root page.
//
//   HttpServer server;
//   FakeYggdrasil ygg(server);
//   ygg.add_account({.login = "alex@example.org", .password = "pw", .characters = {{id, "Alex"}}});
//   YggdrasilClient client(transport, ygg.api_root());
//
// Every token it hands out starts with "ygg-secret-", so a test can search texts for them.
// Scripted answers (odd bodies, refusals) go through `HttpServer::inject` as usual.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tervane_testkit/http_server.hpp"

namespace tervane_testkit {

class FakeYggdrasil {
 public:
  struct Character {
    std::string id;  // compact
    std::string name;
  };
  struct Account {
    std::string login{};
    std::string password{};
    std::vector<Character> characters{};
    std::map<std::string, std::string> properties{};
  };

  // Serves under `root` (a path ending with "/"), and the location header on "/".
  explicit FakeYggdrasil(HttpServer& server, std::string root = "/api/yggdrasil/");

  void add_account(Account account);
  std::string api_root() const;
  // Every access token handed out so far, valid or not.
  std::vector<std::string> issued_tokens() const;
  bool is_valid(const std::string& access_token) const;

 private:
  struct State;
  HttpServer* server_;
  std::string root_;
  std::shared_ptr<State> state_;
};

}  // namespace tervane_testkit
