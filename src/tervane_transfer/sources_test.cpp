/*
 * Checks how a chain of sources turns one canonical URL into the ordered URLs to try, and which of
 * those may be local `file` URLs. The tests build mirrors and an official source, put them in a
 * chain and compare the exact lists that come back. One test asks a local mirror directly, with
 * paths that try to climb out of its folder. The last covers the scheme check, which works on a
 * URL and a local flag without a chain.
 */
#include "tervane_transfer/sources.hpp"

#include <gtest/gtest.h>

namespace tervane_transfer {
namespace {

// Dereferences the result of `create` unchecked, so both prefixes passed here must be non-empty.
std::shared_ptr<const SourceProvider> mirror(std::string official, std::string prefix) {
  return std::make_shared<PrefixMirror>(*PrefixMirror::create(std::move(official), std::move(prefix)));
}

TEST(SourceChain, expands_in_chain_order_without_duplicates) {
  const auto official = std::make_shared<OfficialSource>();
  auto chain =
      SourceChain::create({mirror("https://libs/", "https://m1/"), mirror("https://libs/", "https://m1/"), official});
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->candidates("https://libs/a.jar"),
            (std::vector<std::string>{"https://m1/a.jar", "https://libs/a.jar"}));
  // Neither mirror's prefix matches here, so the official source alone answers.
  EXPECT_EQ(chain->candidates("https://other/a.jar"), (std::vector<std::string>{"https://other/a.jar"}));
  // A URL equal to the prefix leaves an empty rest, which a remote mirror still maps to its bare
  // prefix.
  EXPECT_EQ(chain->candidates("https://libs/"), (std::vector<std::string>{"https://m1/", "https://libs/"}));
  // Prefixes are compared case-sensitively, host included, so `LIBS` does not reach the mirrors.
  EXPECT_EQ(chain->candidates("https://LIBS/a"), (std::vector<std::string>{"https://LIBS/a"}));
}

TEST(SourceChain, mirror_only_chain_may_expand_to_nothing_and_prefers_its_concurrency) {
  // The mirror is given 0 connections, and the chain must raise that to 1.
  auto only = SourceChain::create({std::make_shared<PrefixMirror>(
      PrefixMirror::create("https://libs/", "https://m/")->with_maximum_concurrency(0))});
  ASSERT_TRUE(only);
  EXPECT_TRUE(only->candidates("https://x/a").empty());
  EXPECT_EQ(only->preferred_concurrency(), 1u);
  EXPECT_EQ(SourceChain::create({mirror("a", "b")})->preferred_concurrency(), 16u);
  EXPECT_EQ(SourceChain::create({std::make_shared<OfficialSource>()})->preferred_concurrency(), 16u);
}

TEST(SourceChain, refuses_empty_lists_and_prefixes) {
  EXPECT_EQ(SourceChain::create({}).error().message(),
            "invalid transfer request: at least one source provider is required");
  EXPECT_EQ(PrefixMirror::create("", "x").error().message(),
            "invalid transfer request: mirror prefixes must not be empty");
  EXPECT_EQ(PrefixMirror::create("x", "").error().message(),
            "invalid transfer request: mirror prefixes must not be empty");
  // Emptiness alone is refused; a prefix of one space passes.
  EXPECT_TRUE(PrefixMirror::create(" ", " "));
}

TEST(SourceChain, only_local_mirrors_vouch_for_file_urls) {
  auto local = std::make_shared<PrefixMirror>(PrefixMirror::create("https://libs/", "file:///srv/mirror/")->as_local());
  auto chain = SourceChain::create({local, std::make_shared<OfficialSource>()});
  EXPECT_EQ(chain->local_candidates("https://libs/a.jar"), (std::vector<std::string>{"file:///srv/mirror/a.jar"}));
  // The mirror's prefix does not match this URL, and whatever the official source yields does not
  // count as local.
  EXPECT_TRUE(chain->local_candidates("file:///etc/passwd").empty());
}

// The part of a local mirror's URL after the prefix comes from a downloaded document.
TEST(SourceChain, a_local_mirror_yields_only_files_inside_its_folder) {
  const PrefixMirror local = PrefixMirror::create("https://libs/", "file:///srv/mirror/")->as_local();
  struct Case {
    const char* rest;
    bool kept;
  };
  // `%2e` decodes to a dot and `%2f` to a slash, so the path has to be decoded before its steps
  // are followed. `a/../b.jar` goes one level down and one up and stays inside, while
  // `a/../../secret` goes up once more and leaves. An empty rest names the folder itself, not a
  // file in it.
  const Case cases[] = {
      {"a/b.jar", true},
      {"a/./b.jar", true},
      {"a%20b.jar", true},
      {"a/../b.jar", true},  // still inside
      {"../secret", false},
      {"a/../../secret", false},
      {"%2e%2e/secret", false},
      {"%2E%2e%2Fsecret", false},
      {"a/%2e%2e/%2e%2e/secret", false},
      {"..%2fsecret", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rest);
    const auto candidates = local.candidates(std::string("https://libs/") + c.rest);
    EXPECT_EQ(candidates.size(), c.kept ? 1u : 0u);
  }
  // A prefix that ends inside a name serves from the folder it names.
  const PrefixMirror partial = PrefixMirror::create("https://libs/", "file:///srv/mirror/lib-")->as_local();
  EXPECT_EQ(partial.candidates("https://libs/a.jar"), (std::vector<std::string>{"file:///srv/mirror/lib-a.jar"}));
  // The joined path is `lib-x/../../y`: one level down, two up, which ends above `/srv/mirror/`.
  EXPECT_TRUE(partial.candidates("https://libs/x/%2e%2e/%2e%2e/y").empty());
  EXPECT_TRUE(partial.candidates("https://libs//../../x").empty());
  // A mirror that is not the user's own is held to http and https by the engine instead.
  const auto remote = *PrefixMirror::create("https://libs/", "https://m/");
  EXPECT_EQ(remote.candidates("https://libs/../x").size(), 1u);
}

TEST(RefuseSource, allows_http_always_and_file_only_when_local) {
  EXPECT_FALSE(refuse_source("http://x/a", false));
  // The scheme is matched whatever its case.
  EXPECT_FALSE(refuse_source("HTTPS://x/a", false));
  EXPECT_FALSE(refuse_source("file:///srv/a", true));
  EXPECT_EQ(refuse_source("file:///etc/passwd", false), "unsupported source scheme: file");
  // Being local opens up `file` and no other scheme.
  EXPECT_EQ(refuse_source("ftp://x/a", true), "unsupported source scheme: ftp");
  EXPECT_EQ(refuse_source("no scheme", false), "invalid source URL: no scheme");
}

}  // namespace
}  // namespace tervane_transfer
