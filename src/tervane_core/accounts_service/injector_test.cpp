/*
 * Checks how the authlib-injector agent is read, fetched and installed, against local servers and
 * a temporary folder. The first test feeds manifests straight to inspect. The others share a
 * fixture whose HTTPS host plays the official address: they publish an index and a jar with
 * serve_agent, then call update or ensure. Besides the returned build they look at request counts
 * and files on disk, since a refused jar must leave an installed one as it was.
 */
#include "tervane_core/accounts_service/injector.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "tervane_core/accounts_service/agent_test_support.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::accounts_service::injector {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using testing::agent_jar;
using testing::jar_with_manifest;
using testing::serve_agent;

TEST(InjectorInspect, reads_the_agent_manifest_and_refuses_anything_else) {
  struct Case {
    const char* name;
    std::string manifest;
    std::optional<Inspected> expected;
  };
  // An empty version is accepted, but a missing version line is not. The title must match in
  // letter case, and the whole build value must be a number: +42 gives 42, while 42a is refused.
  // 4294967296 is 2 to the power 32, one more than a 32-bit unsigned build can hold.
  const Case cases[] = {
      {"crlf and spaces",
       "Implementation-Title: authlib-injector\r\nImplementation-Version: 1.2.5\r\nBuild-Number: 51\r\n",
       Inspected{51, "1.2.5"}},
      {"no space after the colon", "Implementation-Title:authlib-injector\nImplementation-Version:v\nBuild-Number:7\n",
       Inspected{7, "v"}},
      {"plus sign", "Implementation-Title: authlib-injector\nImplementation-Version: \nBuild-Number: +42\n",
       Inspected{42, ""}},
      {"other letter case", "Implementation-Title: Authlib-Injector\nImplementation-Version: 1\nBuild-Number: 1\n",
       std::nullopt},
      {"letters in the build", "Implementation-Title: authlib-injector\nImplementation-Version: 1\nBuild-Number: 42a\n",
       std::nullopt},
      {"empty build", "Implementation-Title: authlib-injector\nImplementation-Version: 1\nBuild-Number:\n",
       std::nullopt},
      {"overflowing build",
       "Implementation-Title: authlib-injector\nImplementation-Version: 1\nBuild-Number: 4294967296\n", std::nullopt},
      {"no version", "Implementation-Title: authlib-injector\nBuild-Number: 1\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(inspect(jar_with_manifest(c.manifest)), c.expected) << c.name;
  }
  EXPECT_EQ(inspect("not a zip at all"), std::nullopt);
}

// Members are built in declaration order, which matters here: authority comes before the host and
// the transport that use it, transport before engine, and dir before folder. GoogleTest makes a
// new fixture for each test, so no installed jar or served path carries over.
class Agent : public ::testing::Test {
 protected:
  Agent() { endpoints.authlib_injector = host.base_url(); }

  std::expected<Injector, InjectorError> run_update(const tt::SourceChain& chain) {
    return update(engine, chain, endpoints, folder);
  }

  // Writes the bytes unchecked, so a test can also plant a broken jar. The temporary stream closes
  // at the end of the statement, so the file is complete before update reads it.
  void install(const std::string& jar) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "authlib-injector.jar", std::ios::binary) << jar;
  }

  tt::SourceChain official = *tt::SourceChain::create({std::make_shared<tt::OfficialSource>()});
  tk::TestAuthority authority;
  tk::HttpServer host{authority};
  std::shared_ptr<const tt::Transport> transport =
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create({.ca_file = authority.ca_file()}));
  tt::TransferEngine engine = tt::TransferEngine::with_budget(transport, *tt::ConnectionBudget::create(4));
  tk::TempDir dir;
  // Only the path is set here; the folder itself is not created, which the last test relies on.
  std::filesystem::path folder = dir.path() / "injector";
  Endpoints endpoints;
};

TEST_F(Agent, update_keeps_an_installed_build_as_new_as_the_index_and_replaces_an_older_one) {
  install(agent_jar(50));
  serve_agent(host, 50, agent_jar(50));
  auto kept = run_update(official);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->build, 50u);
  // Zero requests for the jar show that build 50 against build 50 was settled by the index alone.
  EXPECT_EQ(host.requests("/jars/agent-50.jar"), 0u);

  serve_agent(host, 51, agent_jar(51));
  auto newer = run_update(official);
  ASSERT_TRUE(newer) << newer.error().message();
  EXPECT_EQ(newer->build, 51u);
  EXPECT_EQ(newer->version, "1.2.51");
  EXPECT_EQ(installed(folder)->build, 51u);
  EXPECT_FALSE(std::filesystem::exists(folder / ".authlib-injector.jar.part"));
}

TEST_F(Agent, a_link_left_at_the_temporary_name_is_replaced_not_written_through) {
  const auto outside = dir.path() / "outside.txt";
  std::ofstream(outside) << "the player's file";
  std::filesystem::create_directories(folder);
  // Opening this name for writing would follow the link and overwrite outside.txt, and renaming
  // the link into place would leave the jar as a link. The checks below cover both.
  std::filesystem::create_symlink(outside, folder / ".authlib-injector.jar.part");
  serve_agent(host, 51, agent_jar(51));
  auto installed_now = run_update(official);
  ASSERT_TRUE(installed_now) << installed_now.error().message();
  EXPECT_EQ(installed(folder)->build, 51u);
  EXPECT_EQ(tk::file_contents(outside), "the player's file");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "authlib-injector.jar"));
}

TEST_F(Agent, ensure_uses_a_valid_jar_without_any_request_and_replaces_a_damaged_one) {
  install(agent_jar(50));
  // The host offers 51 to set ensure apart from update: a valid build 50 is enough for ensure,
  // where update would fetch 51.
  serve_agent(host, 51, agent_jar(51));
  auto kept = ensure(engine, official, endpoints, folder);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->build, 50u);
  EXPECT_TRUE(host.received().empty());

  install("damaged");
  auto replaced = ensure(engine, official, endpoints, folder);
  ASSERT_TRUE(replaced) << replaced.error().message();
  EXPECT_EQ(replaced->build, 51u);
}

TEST_F(Agent, the_index_is_read_only_from_its_official_address_never_a_mirror) {
  tk::HttpServer mirror(authority);
  // Build 99 marks the mirror: had its index been used, the result would be 99 instead of 51.
  serve_agent(mirror, 99, agent_jar(99));
  serve_agent(host, 51, agent_jar(51));
  auto mirrored = *tt::SourceChain::create(
      {std::make_shared<tt::PrefixMirror>(*tt::PrefixMirror::create(host.base_url(), mirror.base_url())),
       std::make_shared<tt::OfficialSource>()});
  auto agent = run_update(mirrored);
  ASSERT_TRUE(agent) << agent.error().message();
  EXPECT_EQ(agent->build, 51u);
  EXPECT_EQ(mirror.requests("/artifact/latest.json"), 0u);

  // Plain http for the index is refused before anything is asked.
  tk::HttpServer plain;
  serve_agent(plain, 52, agent_jar(52));
  endpoints.authlib_injector = plain.base_url();
  auto refused = run_update(official);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), InjectorError::Kind::Fetch);
  EXPECT_EQ(plain.requests("/artifact/latest.json"), 0u);
}

TEST_F(Agent, a_jar_from_a_mirror_must_match_the_official_digest) {
  install(agent_jar(50));
  const std::string before = tk::file_contents(folder / "authlib-injector.jar");
  serve_agent(host, 51, agent_jar(51));
  tk::HttpServer mirror(authority);
  // The mirror serves a valid-looking agent of another build under the same path.
  mirror.serve("/jars/agent-51.jar", agent_jar(77));
  auto mirrored = *tt::SourceChain::create(
      {std::make_shared<tt::PrefixMirror>(*tt::PrefixMirror::create(host.base_url(), mirror.base_url())),
       std::make_shared<tt::OfficialSource>()});
  // The jar of build 77 is a proper agent, so its manifest gives no reason to refuse it. The
  // digest in the host's index, which belongs to build 51, is what rejects it.
  auto refused = run_update(mirrored);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "could not get authlib-injector: the file does not match its checksum");
  EXPECT_EQ(tk::file_contents(folder / "authlib-injector.jar"), before);
}

TEST_F(Agent, a_jar_older_than_the_index_build_never_replaces_the_installed_one) {
  install(agent_jar(50));
  const std::string before = tk::file_contents(folder / "authlib-injector.jar");
  // The index names build 60 and the digest of a jar whose manifest says build 10.
  serve_agent(host, 60, agent_jar(10));
  // Build 60 is newer than 50, so the jar is fetched, and its digest matches. Its manifest then
  // says 10, which is less than 50, so the installed jar stays.
  auto refused = run_update(official);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "could not get authlib-injector: the file is build 10, older than the installed build 50");
  EXPECT_EQ(tk::file_contents(folder / "authlib-injector.jar"), before);
  EXPECT_EQ(installed(folder), (Injector{folder / "authlib-injector.jar", "1.2.50", 50}));
  // With no agent there, that jar is still better than none.
  std::filesystem::remove(folder / "authlib-injector.jar");
  auto first = run_update(official);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->build, 10u);
}

TEST_F(Agent, a_download_address_over_plain_http_is_refused) {
  tk::HttpServer plain;
  plain.serve("/agent.jar", agent_jar(51));
  // The index itself comes over HTTPS; only the download address it carries, the last argument, is
  // plain http.
  serve_agent(host, 51, agent_jar(51), plain.url("/agent.jar"));
  auto refused = run_update(official);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message().find("not https"), std::string::npos) << refused.error().message();
  EXPECT_EQ(plain.requests("/agent.jar"), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "authlib-injector.jar"));
}

TEST_F(Agent, index_failures_name_the_address_and_a_too_large_jar_writes_nothing) {
  // This index has a sha1 sum alone, which does not count as a checksum.
  host.serve("/artifact/latest.json", R"({"build_number":1,"download_url":"x","checksums":{"sha1":"ab"}})");
  auto no_sum = run_update(official);
  ASSERT_FALSE(no_sum);
  EXPECT_EQ(no_sum.error().message(), fmt::format("could not get authlib-injector: every source failed; {}: the index "
                                                  "has no checksum",
                                                  index_address(endpoints)));

  // One byte past the limit is the smallest size that must be refused.
  const std::string huge(jar_limit + 1, 'x');
  serve_agent(host, 60, huge);
  auto large = run_update(official);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "could not get authlib-injector: the file is too large");
  // Neither failed update may even create the folder.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace tervane_core::accounts_service::injector
