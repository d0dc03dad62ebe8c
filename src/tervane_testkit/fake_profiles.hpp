// The game maker's profile service and texture host for appearance tests, on a loopback
// `HttpServer`: the player profile with its skins and capes, the textures it points at, and
// scripted refusals. Point the launcher's `minecraft_services` and `textures` addresses at
// `server.base_url()`.
//
//   HttpServer server;
//   FakeProfiles profiles(server, player_id);
//   auto worn = profiles.texture("worn", png);                          // its address
//   profiles.set(profile_json(player_id, skin_json("s", worn, "ACTIVE", "SLIM")));
//   profiles.refuse(503);                                               // every read until `set`
//   profiles.accept_skins(); profiles.refuse_capes(400);                // changes, per test
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tervane_testkit/http_server.hpp"

namespace tervane_testkit {

// A profile document; `skins` and `capes` are JSON arrays.
std::string profile_json(const std::string& id, const std::string& skins = "[]", const std::string& capes = "[]");
// One skin or cape of a profile document's arrays, wrapped in brackets.
std::string skin_json(const std::string& id, const std::string& url, const std::string& state,
                      const std::string& variant);
std::string cape_json(const std::string& id, const std::string& url, const std::string& state,
                      const std::string& alias);

class FakeProfiles {
 public:
  // Serves an empty profile of `id`.
  FakeProfiles(HttpServer& server, const std::string& id);

  // Answers profile reads with this document.
  void set(const std::string& profile);
  // Answers profile reads with this status.
  void refuse(int status);
  // Serves the bytes at "/texture/<name>" and gives the address.
  std::string texture(const std::string& name, const std::vector<std::uint8_t>& png);
  std::uint64_t reads() const;
  // Skin uploads and resets: accepted with an empty answer, or refused with this status.
  void accept_skins();
  void refuse_skins(int status);
  // Showing and hiding capes, the same way.
  void accept_capes();
  void refuse_capes(int status);
  std::uint64_t skin_changes() const;
  std::uint64_t cape_changes() const;

 private:
  HttpServer& server_;
};

}  // namespace tervane_testkit
