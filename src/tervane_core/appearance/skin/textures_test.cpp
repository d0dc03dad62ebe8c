#include "tervane_core/appearance/skin/textures.hpp"

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/session.hpp"
#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::appearance::skin::textures {
namespace {

namespace tt = tervane_transfer;
using tervane_testkit::HttpResponse;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SkinSiteTest : public ::testing::Test {
 protected:
  SkinSiteTest() {
    server.serve("/csl/textures/skinhash", as_text(skin));
    server.serve("/csl/textures/capehash", as_text(cape));
  }

  tervane_testkit::HttpServer server;
  std::shared_ptr<tt::DefaultTransport> transport =
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create());
  tt::TransferEngine engine = tt::TransferEngine::with_budget(transport, *tt::ConnectionBudget::create(4));
  std::vector<std::uint8_t> skin = testing::png(testing::filled(64, 64, {1, 2, 3, 255}));
  std::vector<std::uint8_t> cape = testing::png(testing::filled(64, 32, {4, 5, 6, 255}));
};

TEST_F(SkinSiteTest, a_profile_gives_the_slim_skin_first_and_its_cape) {
  server.serve("/csl/Player_1.json",
               R"({"username":"Player_1","skins":{"default":"other","slim":"skinhash"},"cape":"capehash"})");
  auto loaded = load_csl(engine, server.url("/csl"), "Player_1");
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->model, SkinModel::Slim);
  const auto& worn = loaded->skin;
  const auto& cloak = loaded->cape;
  // Checked with a plain if: tidy cannot see through ASSERT_TRUE.
  if (!worn || !cloak) FAIL() << "the skin or the cape is missing";
  EXPECT_EQ(worn->hash, from_picture(skin)->hash);
  EXPECT_EQ(cloak->hash, from_picture(cape)->hash);
}

TEST_F(SkinSiteTest, a_blank_username_means_no_textures_and_a_failed_cape_fails_the_load) {
  server.serve("/csl/Blank.json", R"({"username":"  ","skin":"skinhash"})");
  auto blank = load_csl(engine, server.url("/csl"), "Blank");
  ASSERT_TRUE(blank);
  EXPECT_EQ(*blank, LoadedSkin{});
  EXPECT_EQ(server.requests("/csl/textures/skinhash"), 0u);

  server.serve("/csl/Caped.json", R"({"username":"Caped","textures":{"default":"skinhash","cape":"missing"}})");
  auto caped = load_csl(engine, server.url("/csl"), "Caped");
  ASSERT_FALSE(caped);
  EXPECT_EQ(caped.error().kind(), SkinError::Kind::Unreachable);

  server.serve("/csl/Odd.json", "not json");
  EXPECT_EQ(load_csl(engine, server.url("/csl"), "Odd").error().message(),
            "the skin site answered oddly: the profile is not JSON");
  server.serve("/csl/Sneaky.json", R"({"username":"Sneaky","skin":"../../etc"})");
  EXPECT_EQ(load_csl(engine, server.url("/csl"), "Sneaky").error().message(),
            "the skin site answered oddly: a texture name is not valid");
}

// The test servers under public addresses: the check takes a root there for a site on the
// internet, while every request still lands on this machine.
class PublicFront final : public tt::Transport {
 public:
  explicit PublicFront(std::shared_ptr<const tt::Transport> inner) : inner_(std::move(inner)) {}

  tt::PendingResponse start(tt::HttpRequest request) const override {
    constexpr std::string_view front = "http://203.0.113.7:";
    if (request.url.starts_with(front)) request.url = "http://127.0.0.1:" + request.url.substr(front.size());
    return inner_->start(std::move(request));
  }

 private:
  std::shared_ptr<const tt::Transport> inner_;
};

TEST_F(SkinSiteTest, a_public_site_cannot_send_its_reads_into_the_players_machine) {
  // `server` plays the player's own machine: it would answer every read.
  server.serve("/csl/Player_1.json", R"({"username":"Player_1","skin":"skinhash","cape":"capehash"})");
  const std::string mine = std::to_string(server.port());
  const struct {
    std::string moved;  // the read the site redirects
    std::string to;
    std::string refused;  // the address named in the refusal, as the redirect resolves; none: allowed
  } cases[] = {
      {"/csl/Player_1.json", server.url("/csl/Player_1.json"), server.url("/csl/Player_1.json")},
      {"/csl/Player_1.json", "http://localhost:" + mine + "/csl/Player_1.json",
       "http://localhost:" + mine + "/csl/Player_1.json"},
      {"/csl/Player_1.json", "http://2130706433:" + mine + "/csl/Player_1.json", server.url("/csl/Player_1.json")},
      {"/csl/textures/skinhash", server.url("/csl/textures/skinhash"), server.url("/csl/textures/skinhash")},
      {"/csl/textures/capehash", "http://[::ffff:127.0.0.1]:" + mine + "/csl/textures/capehash",
       "http://[::ffff:127.0.0.1]:" + mine + "/csl/textures/capehash"},
      // A path of its own is where a site may well keep its files. (No other public host is
      // named: a transport that follows redirects itself would really go there.)
      {"/csl/textures/skinhash", "/files/skin", ""},
      {"/csl/Player_1.json", "/files/Player_1.json", ""},
  };
  const tt::TransferEngine fronted =
      tt::TransferEngine::with_budget(std::make_shared<PublicFront>(transport), *tt::ConnectionBudget::create(4));
  for (const auto& c : cases) {
    tervane_testkit::HttpServer site;
    site.serve("/csl/Player_1.json", R"({"username":"Player_1","skin":"skinhash","cape":"capehash"})");
    site.serve("/csl/textures/skinhash", as_text(skin));
    site.serve("/csl/textures/capehash", as_text(cape));
    site.serve("/files/skin", as_text(skin));
    site.serve("/files/Player_1.json", R"({"username":"Player_1","skin":"skinhash","cape":"capehash"})");
    site.route("GET", c.moved, HttpResponse::redirect(302, c.to));
    auto loaded = load_csl(fronted, "http://203.0.113.7:" + std::to_string(site.port()) + "/csl", "Player_1");
    const std::string outcome =
        loaded ? (loaded->skin && loaded->cape ? "loaded" : "partly loaded") : loaded.error().message();
    EXPECT_EQ(outcome, c.refused.empty() ? "loaded" : "not a skin site address: " + c.refused) << c.to;
    EXPECT_TRUE(server.received().empty()) << c.to;
  }
}

TEST_F(SkinSiteTest, a_site_on_this_machine_keeps_its_redirects_on_this_machine) {
  tervane_testkit::HttpServer files;
  files.serve("/cape", as_text(cape));
  server.serve("/moved/Player_1.json", R"({"username":"Player_1","skins":{"slim":"skinhash"},"cape":"capehash"})");
  server.route("GET", "/csl/Player_1.json", HttpResponse::redirect(301, "/moved/Player_1.json"));
  server.route("GET", "/csl/textures/capehash",
               HttpResponse::redirect(307, "http://localhost:" + std::to_string(files.port()) + "/cape"));
  auto loaded = load_csl(engine, server.url("/csl"), "Player_1");
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->model, SkinModel::Slim);
  EXPECT_EQ(loaded->skin, from_picture(skin));
  EXPECT_EQ(loaded->cape, from_picture(cape));
  EXPECT_EQ(files.requests("/cape"), 1u);

  // A loop is broken off, not followed for ever.
  server.route("GET", "/csl/Loop.json", HttpResponse::redirect(302, "/csl/Loop.json"));
  EXPECT_EQ(load_csl(engine, server.url("/csl"), "Loop").error().kind(), SkinError::Kind::Unreachable);
  EXPECT_EQ(server.requests("/csl/Loop.json"), 11u);
}

TEST_F(SkinSiteTest, local_choices_read_their_files) {
  tervane_testkit::TempDir dir;
  const auto skin_file = dir.write("skin.png", as_text(skin));
  settings::LocalSkin local{SkinModel::Slim, skin_file, std::nullopt};
  auto loaded = load(engine, local, "Player_1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->model, SkinModel::Slim);
  EXPECT_TRUE(loaded->skin);
  EXPECT_FALSE(loaded->cape);
  const auto big = dir.write("big.png", std::string(picture_limit + 1, 'x'));
  EXPECT_EQ(load(engine, settings::LocalSkin{SkinModel::Wide, big, std::nullopt}, "P").error().message(),
            "not a usable skin picture: the file is too large");
  EXPECT_EQ(check(settings::LocalSkin{SkinModel::Wide, std::nullopt, dir.path() / "none.png"}).error().kind(),
            SkinError::Kind::Read);
  EXPECT_TRUE(check(settings::LittleSkin{}));
  EXPECT_FALSE(check(settings::CslSkin{"ftp://skins.example"}));
}

TEST(SkinSiteAddress, normalizes_typed_roots) {
  EXPECT_EQ(*normalize_api("  Skins.Example.com/api/  "), "https://skins.example.com/api");
  EXPECT_EQ(*normalize_api("http://skins.example:80//"), "http://skins.example");
  EXPECT_EQ(normalize_api(" ftp://skins.example ").error(), SkinError::address(" ftp://skins.example "));
  EXPECT_EQ(normalize_api("://").error().kind(), SkinError::Kind::Address);
  // "<root>/<player>.json" would lose its path to them.
  for (std::string_view joined : {"skins.example/csl?v=1", "skins.example/csl#//", "skins.example/?"})
    EXPECT_EQ(normalize_api(joined).error(), SkinError::address(std::string(joined))) << joined;
}

TEST(SkinSiteNames, only_plain_names_are_fetched) {
  EXPECT_TRUE(plain_hash(std::string(64, 'f')));
  for (std::string_view bad : {"", "a/b", "a.png", "caf\xC3\xA9"}) EXPECT_FALSE(plain_hash(bad)) << bad;
  const auto doc = *tervane_json::parse(R"({"a":" x ","b":"  ","c":3})");
  EXPECT_EQ(text_of(doc.ref(), "a"), " x ");
  EXPECT_FALSE(text_of(doc.ref(), "b"));
  EXPECT_FALSE(text_of(doc.ref(), "c"));
  EXPECT_FALSE(text_of(doc.ref(), "d"));
}

TEST(TextureHash, transparent_pixels_hash_by_size_alone) {
  Pixels a = testing::filled(4, 2, {1, 2, 3, 0});
  const Pixels b = testing::filled(4, 2, {9, 9, 9, 0});
  EXPECT_EQ(texture_hash(a), texture_hash(b));
  EXPECT_NE(texture_hash(a), texture_hash(testing::filled(2, 4)));
  testing::paint(a, 1, 0, 2, 1, {1, 2, 3, 255});
  EXPECT_NE(texture_hash(a), texture_hash(b));
  EXPECT_EQ(texture_hash(a).size(), 64u);
}

TEST_F(SkinSiteTest, session_reads_are_capped_and_checked) {
  server.route("GET", "/ten", HttpResponse::ok(std::string(10, 'x')));
  server.route("GET", "/eleven", HttpResponse::ok(std::string(11, 'x')));
  server.route("GET", "/broken", HttpResponse::text(500, "down"));
  EXPECT_EQ(session::read(*transport, server.url("/ten"), 10)->size(), 10u);
  EXPECT_EQ(session::read(*transport, server.url("/eleven"), 10).error(),
            SkinError::answer("answer exceeds size limit"));
  EXPECT_TRUE(session::read(*transport, server.url("/missing"), 10)->empty());
  EXPECT_EQ(session::read(*transport, server.url("/broken"), 10).error(), SkinError::unreachable("HTTP 500"));
  const std::string with_user = "http://me@127.0.0.1:" + std::to_string(server.port()) + "/ten";
  EXPECT_EQ(session::read(*transport, with_user, 10).error(), SkinError::address(with_user));
}

}  // namespace
}  // namespace tervane_core::appearance::skin::textures
