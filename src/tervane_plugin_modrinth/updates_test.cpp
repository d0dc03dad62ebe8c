/*
 * Checks the hash lookups through the plug-in, looking at both the results and the requests the
 * loopback server received. The identify tests pin how hashes are merged and when nothing is sent.
 * The latest_for tests use a route that answers according to the version types asked for, so the
 * order of the recorded requests shows how the search widens. The helpers file and version build
 * the smallest inputs that these paths accept.
 */
#include "tervane_plugin_modrinth/updates.hpp"

#include <algorithm>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"
#include "tervane_plugin_modrinth/testing/loopback.hpp"

namespace tervane_plugin_modrinth::updates {
namespace {

using content::FileHash;
using content::FileIdentity;
using content::FingerprintKind;
using testing::Loopback;

// A file with one SHA-1 hash, which is the kind identify looks for.
FileIdentity file(const std::string& key, const std::string& sha1) {
  return FileIdentity{key, {FileHash{FingerprintKind::Sha1, sha1, 0}}};
}

// The single file entry is needed: a version with no file that has both a URL and a name is
// dropped while decoding, and would look like no answer.
std::string version(std::string_view id, std::string_view type) {
  return std::string(R"({"id": ")") + std::string(id) + R"(", "version_type": ")" + std::string(type) +
         R"(", "files": [{"url": "https://cdn.example/f.jar", "filename": "f.jar"}]})";
}

// Three files but two distinct hashes. "AAAA" in the answer reaches both "one" and "two", "three"
// has no answer, and "ffff" was never asked for, which leaves two results.
TEST(Identify, SharedAndUpperCaseHashesGoOutOnceInLowerCase) {
  Loopback api;
  api.json("/v2/version_files",
           "{\"AAAA\": " + version("V1", "release") + ", \"ffff\": " + version("V2", "beta") + "}");
  auto out = api.plugin.identify(api.host, {file("one", "aaaa"), file("two", "AAAA"), file("three", "bbbb")});
  ASSERT_TRUE(out) << out.error().to_string();
  ASSERT_EQ(out->size(), 2u);
  EXPECT_EQ(out->at("one").id, "V1");
  EXPECT_EQ(out->at("two").id, "V1");
  const auto sent = api.server.received("/v2/version_files");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // Comparing the whole text pins the order of the members and shows that the loader, game version
  // and type lists are left out without a target.
  EXPECT_EQ(sent[0].body, R"({"hashes":["aaaa","bbbb"],"algorithm":"sha1"})");
  EXPECT_EQ(sent[0].header("content-type"), "application/json");
}

// No route is registered until the end, and the empty target list confirms that nothing was sent.
// One file without SHA-1 refuses the whole call, even beside a file that has it.
TEST(Identify, NothingIsSentWithoutFilesOrWithoutSha1) {
  Loopback api;
  EXPECT_TRUE(api.plugin.identify(api.host, {})->empty());
  EXPECT_TRUE(api.plugin.latest_for(api.host, {}, "1.20.1", "fabric")->empty());
  auto murmur = FileIdentity{"m", {FileHash{FingerprintKind::Murmur2, "", 7}}};
  auto out = api.plugin.identify(api.host, {file("a", "aaaa"), murmur});
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().to_string(), "Modrinth requires a SHA-1 fingerprint");
  EXPECT_TRUE(api.targets().empty());
  // Well-formed JSON of the wrong shape: the answer must be an object keyed by hash, so an array
  // is a decoding error and not an empty result.
  api.json("/v2/version_files", "[]");
  EXPECT_TRUE(
      api.plugin.identify(api.host, {file("a", "aaaa")}).error().to_string().starts_with("unexpected Modrinth answer"));
}

// Reads back the body of an update request. The lists are plain here, unlike the optional ones of
// the sender, as a request with a target carries all of them.
struct Update {
  std::vector<std::string> hashes;
  std::vector<std::string> loaders;
  std::vector<std::string> game_versions;
  std::vector<std::string> version_types;
  std::string algorithm;
};

tervane_json::Record<Update> json_record(tervane_json::Tag<Update>) {
  return tervane_json::Record<Update>("struct Update")
      .field("hashes", &Update::hashes)
      .field("algorithm", &Update::algorithm)
      .field("loaders", &Update::loaders)
      .field("game_versions", &Update::game_versions)
      .field("version_types", &Update::version_types);
}

TEST(LatestFor, WidensChannelByChannelOnlyForFilesStillUnanswered) {
  Loopback api;
  // Now: r1 and r2 are releases, b1 a beta, u unknown.
  api.json("/v2/version_files", "{\"r1\": " + version("R1", "release") + ", \"r2\": " + version("R2", "release") +
                                    ", \"b1\": " + version("B1", "beta") + "}");
  // Guards the list of recorded requests, which the route handler appends to while the plug-in's
  // call is in progress.
  std::mutex lock;
  std::vector<Update> asked;
  api.server.route("POST", "/v2/version_files/update", [&](const tervane_testkit::HttpRequest& request) {
    auto update = *tervane_json::read<Update>(request.body);
    std::lock_guard guard(lock);
    asked.push_back(update);
    std::string body = "{";
    // Release answers r1 only; beta answers r2 and b1; alpha answers nothing.
    for (const auto& hash : update.hashes) {
      const auto& types = update.version_types;
      const bool has_beta = std::ranges::find(types, "beta") != types.end();
      // The release request must name that type alone to match r1, while b1 matches on its first
      // request because "beta" is already among its types.
      if ((hash == "r1" && types == std::vector<std::string>{"release"}) || (hash != "r1" && has_beta))
        body += std::string(body.size() > 1 ? "," : "") + "\"" + hash + "\": " + version("N-" + hash, "beta");
    }
    return tervane_testkit::HttpResponse::ok(body + "}", "application/json");
  });

  // The hash "uu" is missing from the first answer, so the file "u" joins no group and must not
  // show up in any update request.
  auto out = api.plugin.latest_for(api.host, {file("r1", "r1"), file("r2", "r2"), file("b1", "b1"), file("u", "uu")},
                                   "1.20.1", std::nullopt);
  ASSERT_TRUE(out) << out.error().to_string();
  EXPECT_EQ(out->size(), 3u);
  EXPECT_EQ(out->at("r2").id, "N-r2");
  // b1 is answered at its first step, r1 at "release" and r2 at "beta". Both groups are then
  // empty, so neither sends its "alpha" step: one request plus two.
  ASSERT_EQ(asked.size(), 3u);
  // Beta group first: release and beta at once.
  EXPECT_EQ(asked[0].hashes, std::vector<std::string>{"b1"});
  EXPECT_EQ(asked[0].version_types, (std::vector<std::string>{"release", "beta"}));
  EXPECT_TRUE(asked[0].loaders.empty());
  EXPECT_EQ(asked[0].game_versions, std::vector<std::string>{"1.20.1"});
  EXPECT_EQ(asked[1].hashes, (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(asked[1].version_types, std::vector<std::string>{"release"});
  EXPECT_EQ(asked[2].hashes, std::vector<std::string>{"r2"});
  EXPECT_EQ(asked[2].version_types, std::vector<std::string>{"beta"});
  // The empty loader list is sent, not left out.
  EXPECT_NE(api.server.received("/v2/version_files/update")[0].body.find(R"("loaders":[])"), std::string::npos);
}

// The first lookup succeeds, so the error comes from the "release" step. It is returned at once,
// without trying "beta" or giving back a partial result.
TEST(LatestFor, AFailingStepFailsTheWhole) {
  Loopback api;
  api.json("/v2/version_files", "{\"r1\": " + version("R1", "release") + "}");
  api.json("/v2/version_files/update", "{}", 502);
  EXPECT_EQ(api.plugin.latest_for(api.host, {file("r1", "r1")}, "1.20.1", "fabric").error().to_string(),
            "Modrinth returned HTTP 502");
}

}  // namespace
}  // namespace tervane_plugin_modrinth::updates
