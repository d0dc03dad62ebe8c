#include "tervane_core/appearance/profiles.hpp"

#include <future>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_core/accounts_service/agent_test_support.hpp"
#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_io/base64.hpp"
#include "tervane_testkit/fake_microsoft.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::appearance {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;
using skin::AppearanceError;
using tk::HttpResponse;
using namespace std::chrono_literals;

const std::string player_id = "914e9094dd43376aa052b63bf94389aa";

std::string profile_json(const std::string& id, const std::string& skins = "[]", const std::string& capes = "[]") {
  return R"({"id":")" + id + R"(","name":"Player_1","skins":)" + skins + R"(,"capes":)" + capes + "}";
}

class AppearanceTest : public ::testing::Test {
 protected:
  AppearanceTest() {
    endpoints.authlib_injector = agent_host.base_url();
    for (auto* field :
         {&endpoints.microsoft_login, &endpoints.xbox_user_auth, &endpoints.xbox_xsts, &endpoints.minecraft_services}) {
      *field = ms_server.base_url();
    }
    settings = std::make_shared<settings::SharedSettings>(*settings::SettingsStore::open(dir.path(), endpoints));
    network.emplace(transport, settings, dir.path() / "partial");
    accounts.emplace(settings, *network, storage::Layout(dir.path()),
                     accounts_service::AccountsOptions{
                         .endpoints = endpoints,
                         .credentials = std::make_shared<accounts::MemoryCredentials>(),
                         .now = [] { return std::uint64_t{1'000'000}; },
                         .sleep = [](std::chrono::seconds, const tt::CancellationToken&) { return true; }});
    Endpoints services = endpoints;
    services.minecraft_services = services_server.base_url();
    services.textures = services_server.base_url();
    appearance = std::make_shared<Appearance>(AppearanceParts{.network = *network,
                                                              .layout = storage::Layout(dir.path()),
                                                              .settings = settings,
                                                              .endpoints = services,
                                                              .signer_bits = 1024,
                                                              .now = [this] { return clock; },
                                                              .confirm_delay = 0ms});
    accounts->set_appearance(appearance);
    accounts_service::testing::serve_agent(agent_host, 51, accounts_service::testing::agent_jar(51));
    services_server.route("GET", "/minecraft/profile", HttpResponse::ok(profile_json(player_id)));
  }

  ~AppearanceTest() override {
    accounts.reset();
    appearance.reset();
    network->shutdown();
  }

  std::string sign_in() {
    auto signed_in = accounts->microsoft_sign_in({}, nullptr);
    EXPECT_TRUE(signed_in) << signed_in.error().message();
    return signed_in->first;
  }
  std::uint64_t reads() const { return services_server.requests("/minecraft/profile"); }
  void answer(int status) { services_server.route("GET", "/minecraft/profile", HttpResponse::text(status, "no")); }

  tk::TempDir dir;
  tk::TestAuthority authority;
  tk::HttpServer agent_host{authority};
  tk::HttpServer ms_server;
  tk::FakeMicrosoft ms{ms_server};
  tk::HttpServer services_server;
  Endpoints endpoints;
  Instant clock{};
  std::shared_ptr<const tt::Transport> transport =
      std::make_shared<tt::DefaultTransport>(*tt::DefaultTransport::create({.ca_file = authority.ca_file()}));
  std::shared_ptr<settings::SharedSettings> settings;
  std::optional<network::Network> network;
  std::optional<accounts_service::Accounts> accounts;
  std::shared_ptr<Appearance> appearance;
};

TEST_F(AppearanceTest, a_profile_read_serves_non_strict_reads_for_59_seconds) {
  const auto key = sign_in();
  ASSERT_TRUE(appearance->account_profile(*accounts, key));
  clock += 59s;
  ASSERT_TRUE(appearance->account_profile(*accounts, key));
  EXPECT_EQ(reads(), 1u);
  ASSERT_TRUE(appearance->refresh_account_profile(*accounts, key, {}));
  EXPECT_EQ(reads(), 2u);
  clock += 60s;
  ASSERT_TRUE(appearance->account_profile(*accounts, key));
  EXPECT_EQ(reads(), 3u);
  const auto request = services_server.received("/minecraft/profile").at(0);
  EXPECT_EQ(request.header("authorization").value_or("").rfind("Bearer ms-secret-", 0), 0u);
}

TEST_F(AppearanceTest, a_server_error_serves_the_cached_profile_and_blocks_for_ten_seconds) {
  const auto key = sign_in();
  ASSERT_TRUE(appearance->account_profile(*accounts, key));
  clock += 61s;
  answer(500);
  EXPECT_EQ(appearance->account_profile(*accounts, key)->id, player_id);
  EXPECT_EQ(reads(), 2u);
  clock += 9s;
  EXPECT_TRUE(appearance->account_profile(*accounts, key));
  const auto strict = appearance->refresh_account_profile(*accounts, key, {});
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().message(), "appearance request refused: HTTP 500");
  EXPECT_EQ(reads(), 2u);
  auto snapshot = appearance->account_profile_snapshot(*accounts, key);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->second, AppearanceError::refused(500));
}

TEST_F(AppearanceTest, failures_are_named_and_block_for_their_time) {
  const auto key = sign_in();
  const struct {
    int status;
    std::string message;
    std::chrono::seconds blocked;
  } cases[] = {
      {404, "the account has no Minecraft profile", 10s},
      {401, "the Minecraft token is no longer valid", 60s},
      {429, "too many appearance changes; Mojang asked to wait", 60s},
      {500, "appearance request refused: HTTP 500", 10s},
  };
  for (const auto& c : cases) {
    answer(c.status);
    const auto before = reads();
    EXPECT_EQ(appearance->account_profile(*accounts, key).error().message(), c.message);
    clock += c.blocked - 1s;
    EXPECT_EQ(appearance->account_profile(*accounts, key).error().message(), c.message);
    EXPECT_EQ(reads(), before + 1) << c.status;
    clock += 1s;
  }
  EXPECT_TRUE(settings->snapshot().accounts.at(0).needs_sign_in);
}

TEST_F(AppearanceTest, a_foreign_profile_and_a_non_microsoft_account_are_refused) {
  const auto key = sign_in();
  services_server.route("GET", "/minecraft/profile",
                        HttpResponse::ok(profile_json("0123456789abcdef0123456789abcdef")));
  EXPECT_EQ(appearance->account_profile(*accounts, key).error().message(),
            "unexpected appearance response: profile belongs to another account");
  ASSERT_TRUE(accounts->add_account("Offline_1", std::nullopt));
  EXPECT_EQ(appearance->account_profile(*accounts, "Offline_1").error().message(),
            "appearance changes require a Microsoft account");
  EXPECT_TRUE(appearance->account_profile(*accounts, "nobody").error().is(ServiceError::Kind::Settings));
}

TEST_F(AppearanceTest, concurrent_reads_join_one_request) {
  const auto key = sign_in();
  tk::Gate gate;
  services_server.inject("/minecraft/profile", tk::When::first(1), tk::Fault::hold_before_headers(gate));
  auto first = std::async(std::launch::async, [&] { return appearance->account_profile(*accounts, key); });
  ASSERT_TRUE(gate.wait_for_waiting(1));
  auto second = std::async(std::launch::async, [&] { return appearance->refresh_account_profile(*accounts, key, {}); });
  gate.open();
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  EXPECT_LE(reads(), 2u);
}

TEST_F(AppearanceTest, removing_the_account_during_a_read_cancels_it) {
  const auto key = sign_in();
  tk::Gate gate;
  services_server.inject("/minecraft/profile", tk::When::first(1), tk::Fault::hold_before_headers(gate));
  auto read = std::async(std::launch::async, [&] { return appearance->account_profile(*accounts, key); });
  ASSERT_TRUE(gate.wait_for_waiting(1));
  appearance->forget(key);
  gate.open();
  EXPECT_TRUE(read.get().error().is(ServiceError::Kind::Cancelled));
  // A new state for the key starts empty and reads again.
  EXPECT_TRUE(appearance->account_profile(*accounts, key));
  EXPECT_EQ(reads(), 2u);
}

TEST_F(AppearanceTest, changes_check_capes_cache_matching_replies_and_respect_blocks) {
  const auto key = sign_in();
  const std::string capes = R"([{"id":"cape-1","url":"u","state":"INACTIVE","alias":"Migrator"}])";
  services_server.route("GET", "/minecraft/profile", HttpResponse::ok(profile_json(player_id, "[]", capes)));
  EXPECT_EQ(appearance->change_account_appearance(*accounts, key, skin::CapeChange{"CAPE-1"}).error().message(),
            "the profile does not own that cape");
  EXPECT_EQ(services_server.requests("/minecraft/profile/capes/active"), 0u);

  const std::string worn = R"([{"id":"cape-1","url":"u","state":"ACTIVE","alias":"Migrator"}])";
  services_server.route("PUT", "/minecraft/profile/capes/active",
                        HttpResponse::ok(profile_json(player_id, "[]", worn)));
  auto shown = appearance->change_account_appearance(*accounts, key, skin::CapeChange{"cape-1"});
  ASSERT_TRUE(shown) << shown.error().message();
  clock += 30s;
  EXPECT_EQ(appearance->account_profile(*accounts, key)->active_cape()->id, "cape-1");
  EXPECT_EQ(reads(), 1u);

  services_server.route("DELETE", "/minecraft/profile/skins/active",
                        HttpResponse::text(429, "wait").with_header("Retry-After", "100"));
  EXPECT_EQ(appearance->change_account_appearance(*accounts, key, skin::ResetSkin{}).error().message(),
            "too many appearance changes; Mojang asked to wait");
  clock += 99s;
  EXPECT_FALSE(appearance->change_account_appearance(*accounts, key, skin::ResetSkin{}));
  EXPECT_EQ(services_server.requests("/minecraft/profile/skins/active"), 1u);
  // A refusal that is the request's own fault clears the block.
  clock += 1s;
  services_server.route("DELETE", "/minecraft/profile/skins/active", HttpResponse::text(403, "no"));
  EXPECT_FALSE(appearance->change_account_appearance(*accounts, key, skin::ResetSkin{}));
  services_server.route("DELETE", "/minecraft/profile/skins/active", HttpResponse::ok(""));
  EXPECT_TRUE(appearance->change_account_appearance(*accounts, key, skin::ResetSkin{}));
}

TEST_F(AppearanceTest, a_confirmation_cancelled_before_its_read_sends_nothing) {
  const auto key = sign_in();
  tt::CancellationToken token;
  token.cancel();
  EXPECT_TRUE(appearance->confirm_account_appearance(*accounts, key, token).error().is(ServiceError::Kind::Cancelled));
  EXPECT_EQ(reads(), 0u);
  EXPECT_TRUE(appearance->confirm_account_appearance(*accounts, key, {}));
  EXPECT_EQ(reads(), 1u);
}

TEST_F(AppearanceTest, replies_match_a_change_only_when_they_show_it) {
  const auto skin = [](const std::string& id, const std::string& state, skin::SkinModel model) {
    return skin::MojangSkin{id, "u-" + id, state, model};
  };
  skin::MojangProfile before{player_id, "P", {skin("a", "ACTIVE", skin::SkinModel::Wide)}, {}};
  skin::MojangProfile same = before;
  skin::MojangProfile remodelled{player_id, "P", {skin("a", "ACTIVE", skin::SkinModel::Slim)}, {}};
  skin::MojangProfile fresh{player_id, "P", {skin("b", "ACTIVE", skin::SkinModel::Wide)}, {}};
  const skin::SkinUpload wide{{}, skin::SkinModel::Wide};
  const skin::SkinUpload slim{{}, skin::SkinModel::Slim};
  EXPECT_FALSE(reply_matches_change(wide, same, &before));
  EXPECT_TRUE(reply_matches_change(wide, fresh, &before));
  EXPECT_TRUE(reply_matches_change(slim, remodelled, &before));
  EXPECT_FALSE(reply_matches_change(slim, fresh, &before));
  EXPECT_TRUE(reply_matches_change(wide, same, nullptr));
  EXPECT_FALSE(reply_matches_change(skin::ResetSkin{}, same, &before));
  EXPECT_TRUE(reply_matches_change(skin::ResetSkin{}, skin::MojangProfile{player_id, "P", {}, {}}, &before));
}

TEST_F(AppearanceTest, an_offline_skin_is_served_to_the_game_by_a_local_texture_server) {
  ASSERT_TRUE(accounts->add_account("Offline_1", std::nullopt));
  const auto skin_file = dir.write("skin.png", [] {
    const auto png = skin::testing::png(skin::testing::filled(64, 64, {1, 2, 3, 255}));
    return std::string(png.begin(), png.end());
  }());
  EXPECT_EQ(appearance
                ->set_account_skin("Offline_1",
                                   settings::LocalSkin{skin::SkinModel::Slim, dir.path() / "none.png", std::nullopt})
                .error()
                .kind(),
            ServiceError::Kind::Skin);
  ASSERT_TRUE(
      appearance->set_account_skin("Offline_1", settings::LocalSkin{skin::SkinModel::Slim, skin_file, std::nullopt}));
  const auto entry = settings->snapshot().accounts.at(0);
  auto session = accounts->session_for(entry);
  ASSERT_TRUE(session) << session.error().message();
  ASSERT_TRUE(session->injection);
  EXPECT_EQ(session->injection->api_root.rfind("http://localhost:", 0), 0u);
  ASSERT_TRUE(session->keepalive);
  EXPECT_TRUE(session->notes.empty());
  auto answer = transport
                    ->get("http://127.0.0.1:" + session->injection->api_root.substr(17) +
                          "/sessionserver/session/minecraft/hasJoined?username=Offline_1")
                    .wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "skin-server.pem"));

  // A skin that cannot be loaded any more becomes a note and the game starts without it.
  std::filesystem::remove(skin_file);
  auto without = accounts->session_for(entry);
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->injection);
  ASSERT_EQ(without->notes.size(), 1u);
  EXPECT_EQ(without->notes[0].rfind("the skin was not loaded: ", 0), 0u);
}

TEST_F(AppearanceTest, library_skins_are_worn_by_offline_accounts_keeping_their_cape_file) {
  ASSERT_TRUE(accounts->add_account("Offline_1", std::nullopt));
  const auto picture = skin::testing::png(skin::testing::filled(64, 64, {9, 9, 9, 255}));
  const auto skin_file = dir.write("mine.png", std::string(picture.begin(), picture.end()));
  const auto cape = skin::testing::png(skin::testing::filled(64, 32, {5, 5, 5, 255}));
  const auto cape_file = dir.write("cape.png", std::string(cape.begin(), cape.end()));
  ASSERT_TRUE(
      appearance->set_account_skin("Offline_1", settings::LocalSkin{skin::SkinModel::Wide, std::nullopt, cape_file}));
  auto imported = appearance->import_library_skin(skin_file, std::nullopt);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_EQ(imported->name, "mine");
  EXPECT_EQ(appearance->skin_library()->size(), 1u);
  auto worn = appearance->wear_library_skin(*accounts, "Offline_1", imported->id);
  ASSERT_TRUE(worn);
  EXPECT_FALSE(worn->online);
  const auto choice = std::get<settings::LocalSkin>(*settings->snapshot().accounts.at(0).skin);
  EXPECT_EQ(choice.cape, cape_file);
  EXPECT_EQ(choice.skin, dir.path() / "skins" / (imported->id + ".png"));
  // An edited draft keeps the library's own file, never the replacement, with the edited model.
  const auto other = dir.write("other.png", std::string(cape.begin(), cape.end()));
  ASSERT_TRUE(appearance->wear_library_skin_draft(*accounts, "Offline_1", imported->id, skin::SkinModel::Slim,
                                                  skin::PairedCape::hidden(), other));
  const auto drafted = std::get<settings::LocalSkin>(settings->snapshot().accounts.at(0).skin.value());
  EXPECT_EQ(drafted.skin, choice.skin);
  EXPECT_EQ(drafted.model, skin::SkinModel::Slim);
  EXPECT_EQ(drafted.cape, cape_file);
  EXPECT_EQ(appearance->wear_library_skin(*accounts, "Offline_1", std::string(64, 'f')).error().message(),
            "that skin is not in the local library");
  const auto big = dir.write("big.png", std::string(skin::skin_file_limit + 1, 'x'));
  EXPECT_EQ(appearance->import_library_skin(big, std::nullopt).error().message(),
            "invalid skin picture: skin exceeds size limit");
  auto look = appearance->account_look(*accounts, "Offline_1");
  ASSERT_TRUE(look) << look.error().message();
  EXPECT_TRUE(look->skin);
  EXPECT_TRUE(look->cape);
}

TEST_F(AppearanceTest, accounts_without_a_skin_wear_the_default_of_the_game_played_last) {
  instances::Instances games(std::move(*instances::InstanceStore::open(dir.path())));
  const struct {
    std::string id, version;
    bool installed;
    std::uint64_t played;
    std::uint8_t shade;
  } table[] = {{"old", "1.0", true, 100, 10}, {"new", "2.0", true, 200, 20}, {"gone", "3.0", false, 300, 30}};
  for (const auto& game : table) {
    auto store = games.lock();
    ASSERT_TRUE(store->create_as(game.id, {game.id, game.version}, {}, game.installed, 1));
    ASSERT_TRUE(store->record_session(game.id, game.played, 10));
    const auto jar = dir.path() / "meta" / "versions" / game.version / (game.version + ".jar");
    std::filesystem::create_directories(jar.parent_path());
    auto out = *tervane_archive::zip::Writer::create(jar, {});
    const auto png = skin::testing::png(skin::testing::filled(64, 64, {game.shade, 0, 0, 255}));
    ASSERT_TRUE(out.add_bytes("assets/minecraft/textures/entity/steve.png", std::string(png.begin(), png.end())));
    ASSERT_TRUE(out.finish());
  }
  Endpoints services = endpoints;
  services.minecraft_services = services_server.base_url();
  services.textures = services_server.base_url();
  auto looks = std::make_shared<Appearance>(AppearanceParts{.network = *network,
                                                            .layout = storage::Layout(dir.path()),
                                                            .settings = settings,
                                                            .instances = &games,
                                                            .endpoints = services});
  ASSERT_TRUE(accounts->add_account("Offline_1", std::nullopt));
  auto offline = looks->account_look(*accounts, "Offline_1");
  ASSERT_TRUE(offline) << offline.error().message();
  ASSERT_TRUE(offline->skin);
  EXPECT_EQ(skin::testing::pixel(*offline->skin, 0, 0).r, 20);
  EXPECT_EQ(offline->model, skin::SkinModel::Wide);

  // A Microsoft profile with a cape but no skin: the default skin with the profile's cape.
  const auto key = sign_in();
  const auto cape = skin::testing::png(skin::testing::filled(64, 32, {0, 0, 90, 255}));
  services_server.serve("/texture/cape", std::string(cape.begin(), cape.end()));
  services_server.route("GET", "/minecraft/profile",
                        HttpResponse::ok(profile_json(player_id, "[]",
                                                      R"([{"id":"c","url":")" + services_server.url("/texture/cape") +
                                                          R"(","state":"ACTIVE","alias":"Cape"}])")));
  auto online = looks->account_look(*accounts, key);
  ASSERT_TRUE(online) << online.error().message();
  EXPECT_EQ(skin::testing::pixel(*online->skin, 0, 0).r, 20);
  EXPECT_EQ(skin::testing::pixel(*online->cape, 0, 0).b, 90);
}

TEST_F(AppearanceTest, server_accounts_look_as_their_session_profile_says) {
  const std::string sam = "fedcba9876543210fedcba9876543210";
  const std::string server = services_server.url("/api//");
  std::string key;
  {
    auto store = settings->lock();
    ASSERT_TRUE(store->add_auth_server({server, std::nullopt, false}));
    key = *store->sign_in_third_party(server, *accounts::ProfileId::parse(sam), "Sam", "sam@example.org");
  }
  const auto skin_png = skin::testing::png(skin::testing::filled(64, 64, {70, 0, 0, 255}));
  const auto cape_png = skin::testing::png(skin::testing::filled(64, 32, {0, 0, 80, 255}));
  services_server.serve("/tex/skin", std::string(skin_png.begin(), skin_png.end()));
  services_server.serve("/tex/cape", std::string(cape_png.begin(), cape_png.end()));
  const auto answer = [&](const std::string& id, const std::string& model) {
    const std::string textures = R"({"textures":{"SKIN":{"url":")" + services_server.url("/tex/skin") +
                                 R"(","metadata":{"model":")" + model + R"("}},"CAPE":{"url":")" +
                                 services_server.url("/tex/cape") + R"("}}})";
    services_server.route(
        "GET", "/api/sessionserver/session/minecraft/profile/" + sam,
        HttpResponse::ok(R"({"id":")" + id + R"(","name":"Sam","properties":[{"name":"textures","value":")" +
                         tervane_io::encode_base64(textures) + R"("}]})"));
  };
  answer(sam, "slim");
  auto look = appearance->account_look(*accounts, key);
  ASSERT_TRUE(look) << look.error().message();
  EXPECT_EQ(look->model, skin::SkinModel::Slim);
  EXPECT_EQ(skin::testing::pixel(*look->skin, 0, 0).r, 70);
  EXPECT_EQ(skin::testing::pixel(*look->cape, 0, 0).b, 80);
  answer(sam, "SLIM");
  EXPECT_EQ(appearance->account_look(*accounts, key)->model, skin::SkinModel::Wide);
  answer(player_id, "slim");
  EXPECT_EQ(appearance->account_look(*accounts, key).error().message(),
            "the skin site answered oddly: profile belongs to another account");
  services_server.route("GET", "/api/sessionserver/session/minecraft/profile/" + sam, HttpResponse::text(404, ""));
  auto plain = appearance->account_look(*accounts, key);
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->skin);
  // Server accounts wear no library skins.
  EXPECT_EQ(appearance->wear_library_skin(*accounts, key, std::string(64, 'a')).error().message(),
            "appearance changes require a Microsoft account");
}

TEST_F(AppearanceTest, a_session_server_cannot_aim_texture_reads_into_the_players_network) {
  const std::string sam = "fedcba9876543210fedcba9876543210";
  // The server is on this machine; a link-local address is a place on the player's network it
  // has no business sending the launcher to. The check comes before any request.
  const std::string server = services_server.url("/api");
  const std::string elsewhere = "http://169.254.169.254/secret";
  std::string key;
  {
    auto store = settings->lock();
    ASSERT_TRUE(store->add_auth_server({server, std::nullopt, false}));
    key = *store->sign_in_third_party(server, *accounts::ProfileId::parse(sam), "Sam", "sam@example.org");
  }
  services_server.route("GET", "/tex/hop", HttpResponse::redirect(302, elsewhere));
  const struct {
    std::string url;
    std::string rejected;
  } cases[] = {
      {elsewhere, elsewhere}, {services_server.url("/tex/hop"), elsewhere},  // its own host, sending the launcher on
  };
  for (const auto& c : cases) {
    const std::string textures = R"({"textures":{"SKIN":{"url":")" + c.url + R"("}}})";
    services_server.route(
        "GET", "/api/sessionserver/session/minecraft/profile/" + sam,
        HttpResponse::ok(R"({"id":")" + sam + R"(","name":"Sam","properties":[{"name":"textures","value":")" +
                         tervane_io::encode_base64(textures) + R"("}]})"));
    auto look = appearance->account_look(*accounts, key);
    ASSERT_FALSE(look) << c.url;
    EXPECT_EQ(look.error().message(), "not a skin site address: " + c.rejected) << c.url;
  }
  EXPECT_EQ(services_server.requests("/tex/hop"), 1u);
}

TEST_F(AppearanceTest, uploads_and_model_changes_send_normalized_pictures) {
  const auto key = sign_in();
  const auto legacy = skin::testing::png(skin::testing::patterned(64, 32));
  const auto file = dir.write("legacy.png", std::string(legacy.begin(), legacy.end()));
  std::string uploaded;
  services_server.route("POST", "/minecraft/profile/skins", [&](const tk::HttpRequest& request) {
    uploaded = request.body;
    return HttpResponse::ok("");
  });
  auto sent = appearance->upload_account_skin_file(*accounts, key, file, skin::SkinModel::Wide);
  ASSERT_TRUE(sent) << sent.error().message();
  EXPECT_TRUE(std::holds_alternative<skin::Accepted>(*sent));
  EXPECT_NE(uploaded.find("classic"), std::string::npos);
  const auto big = dir.write("big.png", std::string(skin::skin_file_limit + 1, 'x'));
  EXPECT_EQ(appearance->upload_account_skin_file(*accounts, key, big, skin::SkinModel::Wide).error().message(),
            "invalid skin picture: skin exceeds size limit");
  EXPECT_EQ(services_server.requests("/minecraft/profile/skins"), 1u);

  // The worn skin again with the other model.
  const auto worn = skin::testing::png(skin::testing::filled(64, 64, {3, 3, 3, 255}));
  services_server.serve("/texture/worn", std::string(worn.begin(), worn.end()));
  services_server.route(
      "GET", "/minecraft/profile",
      HttpResponse::ok(profile_json(player_id, R"([{"id":"s","url":")" + services_server.url("/texture/worn") +
                                                   R"(","state":"ACTIVE","variant":"CLASSIC"}])")));
  EXPECT_EQ(appearance->change_account_skin_model(*accounts, key, skin::SkinModel::Wide).error().message(),
            "the account has no Minecraft profile");
  ASSERT_TRUE(appearance->change_account_skin_model(*accounts, key, skin::SkinModel::Slim));
  EXPECT_NE(uploaded.find("slim"), std::string::npos);
  EXPECT_EQ(services_server.requests("/minecraft/profile/skins"), 2u);
}

TEST_F(AppearanceTest, library_looks_leave_out_skins_whose_picture_is_gone) {
  const auto a = skin::testing::png(skin::testing::filled(64, 64, {1, 0, 0, 255}));
  const auto b = skin::testing::png(skin::testing::filled(64, 64, {2, 0, 0, 255}));
  auto first = appearance->import_library_skin(dir.write("a.png", std::string(a.begin(), a.end())), std::nullopt);
  auto second =
      appearance->import_library_skin(dir.write("b.png", std::string(b.begin(), b.end())), skin::SkinModel::Slim);
  ASSERT_TRUE(first && second);
  std::filesystem::remove(appearance->library_skin(first->id)->path);
  auto looks = appearance->library_looks();
  ASSERT_TRUE(looks) << looks.error().message();
  ASSERT_EQ(looks->size(), 1u);
  EXPECT_EQ(looks->at(0).first, second->id);
  EXPECT_EQ(looks->at(0).second.model, skin::SkinModel::Slim);
}

TEST_F(AppearanceTest, a_microsoft_account_wears_a_library_skin_with_its_paired_cape) {
  const auto key = sign_in();
  const auto picture = skin::testing::png(skin::testing::filled(64, 64, {4, 4, 4, 255}));
  auto entry = appearance->import_library_skin(dir.write("w.png", std::string(picture.begin(), picture.end())),
                                               skin::SkinModel::Slim);
  ASSERT_TRUE(entry);
  services_server.route(
      "GET", "/minecraft/profile",
      HttpResponse::ok(profile_json(player_id, "[]", R"([{"id":"cape-1","url":"u","state":"INACTIVE","alias":"A"}])")));
  services_server.route("POST", "/minecraft/profile/skins", HttpResponse::ok(""));
  services_server.route("*", "/minecraft/profile/capes/active", HttpResponse::ok(""));
  ASSERT_TRUE(appearance->wear_library_skin(*accounts, key, entry->id));
  EXPECT_EQ(services_server.requests("/minecraft/profile/capes/active"), 0u);
  ASSERT_TRUE(appearance->set_library_skin_cape(entry->id, skin::PairedCape::cape("cape-1")));
  ASSERT_TRUE(appearance->wear_library_skin(*accounts, key, entry->id));
  ASSERT_TRUE(appearance->set_library_skin_cape(entry->id, skin::PairedCape::hidden()));
  ASSERT_TRUE(appearance->wear_library_skin(*accounts, key, entry->id));
  const auto capes = services_server.received("/minecraft/profile/capes/active");
  ASSERT_EQ(capes.size(), 2u);
  EXPECT_EQ(capes[0].method, "PUT");
  EXPECT_EQ(capes[1].method, "DELETE");
  const auto uploads = services_server.received("/minecraft/profile/skins");
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_NE(uploads[0].body.find("slim"), std::string::npos);
  // The library pictures match what the account wears only when the pixels do.
  services_server.serve("/texture/w", std::string(picture.begin(), picture.end()));
  services_server.route(
      "GET", "/minecraft/profile",
      HttpResponse::ok(profile_json(player_id, R"([{"id":"s","url":")" + services_server.url("/texture/w") +
                                                   R"(","state":"ACTIVE","variant":"SLIM"}])")));
  clock += 61s;
  EXPECT_EQ(appearance->profile_wears_library_skin(*accounts, key, entry->id), true);
}

TEST_F(AppearanceTest, a_refused_cape_after_a_worn_draft_is_reported_apart_from_the_changed_skin) {
  const auto key = sign_in();
  const auto picture = skin::testing::png(skin::testing::filled(64, 64, {4, 4, 4, 255}));
  auto entry = appearance->import_library_skin(dir.write("w.png", std::string(picture.begin(), picture.end())),
                                               skin::SkinModel::Wide);
  ASSERT_TRUE(entry);
  const auto replacement_png = skin::testing::png(skin::testing::filled(64, 64, {200, 1, 1, 255}));
  const auto replacement = dir.write("r.png", std::string(replacement_png.begin(), replacement_png.end()));
  services_server.route("POST", "/minecraft/profile/skins", HttpResponse::ok(""));
  services_server.route("*", "/minecraft/profile/capes/active", HttpResponse::text(400, "no"));
  auto worn = appearance->wear_library_skin_draft(*accounts, key, entry->id, skin::SkinModel::Slim,
                                                  skin::PairedCape::cape("cape-9"), replacement);
  ASSERT_TRUE(worn) << worn.error().message();
  EXPECT_TRUE(worn->online);
  ASSERT_TRUE(worn->cape_failure);
  EXPECT_EQ(worn->cape_failure.value().cape, "cape-9");
  const auto uploads = services_server.received("/minecraft/profile/skins");
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_NE(uploads[0].body.find("slim"), std::string::npos);
  // The replacement is what goes up: one that is no picture fails before any upload.
  const auto garbage = dir.write("g.png", "not a picture");
  EXPECT_TRUE(
      appearance
          ->wear_library_skin_draft(*accounts, key, entry->id, skin::SkinModel::Slim, skin::PairedCape::keep(), garbage)
          .error()
          .message()
          .starts_with("invalid skin picture"));
  EXPECT_EQ(services_server.requests("/minecraft/profile/skins"), 1u);
  // A refused skin step fails the whole and leaves the cape alone.
  ASSERT_TRUE(appearance->set_library_skin_cape(entry->id, skin::PairedCape::hidden()));
  services_server.route("POST", "/minecraft/profile/skins", HttpResponse::text(400, "no"));
  const auto capes = services_server.requests("/minecraft/profile/capes/active");
  EXPECT_FALSE(appearance->wear_library_skin(*accounts, key, entry->id));
  EXPECT_EQ(services_server.requests("/minecraft/profile/capes/active"), capes);
}

}  // namespace
}  // namespace tervane_core::appearance
