/*
 * Builds profile documents by joining strings and scripts an `HttpServer` to answer profile, skin
 * and cape requests. Accepting, refusing or setting a profile each means registering a fixed
 * response on the server, and the counters read the server's own count for a path. The object
 * holds nothing but a reference to that server, so the server must outlive it.
 */
#include "tervane_testkit/fake_profiles.hpp"

namespace tervane_testkit {

namespace {
constexpr const char* profile_path = "/minecraft/profile";
constexpr const char* skins_path = "/minecraft/profile/skins";
constexpr const char* active_skin_path = "/minecraft/profile/skins/active";
constexpr const char* capes_path = "/minecraft/profile/capes/active";
}

// The strings go in unescaped, so `id` must hold no quote or backslash.
std::string profile_json(const std::string& id, const std::string& skins, const std::string& capes) {
  return R"({"id":")" + id + R"(","name":"Player_1","skins":)" + skins + R"(,"capes":)" + capes + "}";
}

// The brackets make a one-item array that fits `profile_json` as `skins`: ("s", "u", "ACTIVE",
// "SLIM") gives [{"id":"s","url":"u","state":"ACTIVE","variant":"SLIM"}].
std::string skin_json(const std::string& id, const std::string& url, const std::string& state,
                      const std::string& variant) {
  return R"([{"id":")" + id + R"(","url":")" + url + R"(","state":")" + state + R"(","variant":")" + variant + R"("}])";
}

std::string cape_json(const std::string& id, const std::string& url, const std::string& state,
                      const std::string& alias) {
  return R"([{"id":")" + id + R"(","url":")" + url + R"(","state":")" + state + R"(","alias":")" + alias + R"("}])";
}

FakeProfiles::FakeProfiles(HttpServer& server, const std::string& id) : server_(server) { set(profile_json(id)); }

void FakeProfiles::set(const std::string& profile) {
  server_.route("GET", profile_path, HttpResponse::ok(profile, "application/json"));
}

void FakeProfiles::refuse(int status) { server_.route("GET", profile_path, HttpResponse::text(status, "no")); }

std::string FakeProfiles::texture(const std::string& name, const std::vector<std::uint8_t>& png) {
  const std::string path = "/texture/" + name;
  Resource picture;
  picture.content_type = "image/png";
  // Copying by iterator range keeps zero bytes of the picture, which a C string would cut at.
  server_.serve(path, std::string(png.begin(), png.end()), picture);
  return server_.url(path);
}

std::uint64_t FakeProfiles::reads() const { return server_.requests(profile_path); }

void FakeProfiles::accept_skins() {
  server_.route("POST", skins_path, HttpResponse::ok(""));
  server_.route("DELETE", active_skin_path, HttpResponse::ok(""));
}

void FakeProfiles::refuse_skins(int status) {
  server_.route("POST", skins_path, HttpResponse::text(status, "no"));
  server_.route("DELETE", active_skin_path, HttpResponse::text(status, "no"));
}

void FakeProfiles::accept_capes() { server_.route("*", capes_path, HttpResponse::ok("")); }

void FakeProfiles::refuse_capes(int status) { server_.route("*", capes_path, HttpResponse::text(status, "no")); }

std::uint64_t FakeProfiles::skin_changes() const {
  // Uploads and resets go to different paths, so two uploads and one reset make 3.
  return server_.requests(skins_path) + server_.requests(active_skin_path);
}

std::uint64_t FakeProfiles::cape_changes() const { return server_.requests(capes_path); }

}  // namespace tervane_testkit
