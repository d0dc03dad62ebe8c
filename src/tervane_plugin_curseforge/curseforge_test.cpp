/*
 * Drives the CurseForge plug-in against a loopback HTTP server and checks both the requests it
 * sends and what it makes of the answers. The fixture ties three objects together: a plug-in call
 * goes to the host, the host sends it through the core's network layer over one shared transport,
 * and the server records it and answers from its routes. A test therefore sets its routes before
 * the call and then compares the result with the recorded requests. Tests without the fixture call
 * the query, convert and protocol functions directly, with no server involved.
 */
#include "tervane_plugin_curseforge/curseforge.hpp"

#include <gtest/gtest.h>

#include "tervane_core/plugins/network.hpp"
#include "tervane_plugin_api/launch.hpp"
#include "tervane_plugin_curseforge/convert.hpp"
#include "tervane_plugin_curseforge/query.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_plugin_curseforge {
namespace {

using tervane_testkit::HttpRequest;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
namespace core_network = tervane_core::plugins::network;

// The static is built on the first call and handed out again on later ones, so each request of the
// tests runs over the same transport.
std::shared_ptr<const tervane_transfer::Transport> transport() {
  static auto shared =
      std::make_shared<const tervane_transfer::DefaultTransport>(*tervane_transfer::DefaultTransport::create());
  return shared;
}

// A host context whose requests go through the core's plug-in network layer under the plug-in's
// own manifest, so the network grant is checked as in the application.
class Host final : public HostContext {
 public:
  explicit Host(Manifest manifest) : manifest_(std::move(manifest)) {}
  std::string locale_tag = "en-US";
  std::optional<std::string> api_key;  // the plug-in's "api_key" setting; none: its default

  std::string locale() const override { return locale_tag; }
  bool cancelled() const override { return false; }
  std::optional<std::uint64_t> launch_id() const override { return std::nullopt; }
  std::uint64_t settings_revision() const override { return 0; }
  PluginResult<> discord_activity(const tervane_plugin_api::launch::DiscordActivity*) override { return denied(); }
  // An unset key is answered with an empty text instead of nullopt, which matches the empty
  // initial value the manifest declares for this setting. Keys other than api_key_setting are
  // unknown here and give nullopt.
  std::optional<SettingValue> setting(std::string_view key) const override {
    if (key != api_key_setting) return std::nullopt;
    return SettingValue(Text{api_key.value_or("")});
  }
  PluginResult<Bytes> read_file(std::string_view) override { return denied(); }
  PluginResult<std::vector<std::string>> list_files(std::string_view) override { return denied(); }
  PluginResult<std::optional<FileStat>> file_stat(std::string_view) override { return denied(); }
  PluginResult<Bytes> read_range(std::string_view, std::uint64_t, std::uint64_t) override { return denied(); }
  PluginResult<DirPage> list_dir(std::string_view, std::optional<std::string>, std::uint32_t) override {
    return denied();
  }
  PluginResult<FileRead> read_file_info(std::string_view) override { return denied(); }
  PluginResult<> write_file(std::string_view, const Bytes&, const std::optional<FileInfo>&) override {
    return denied();
  }
  // Refused while request() is served, so a plug-in call that brings back data from the server
  // must have gone through request().
  PluginResult<tervane_plugin_api::network::FetchResponse> fetch(std::string_view) override { return denied(); }
  // The manifest used is the one given to the constructor, whichever plug-in makes the call. In
  // the fixture that is the manifest of `plugin`, so `keyless` and `elsewhere` are also judged by
  // its grant. The time handed to the context is worked out anew for each request, so a test that
  // sends several does not spread ten seconds over all of them.
  PluginResult<tervane_plugin_api::network::FetchResponse> request(const FetchRequest& request) override {
    auto chain = *tervane_transfer::SourceChain::create({std::make_shared<tervane_transfer::OfficialSource>()});
    auto context = core_network::Network(transport(), std::move(chain))
                       .context(core_network::Clock::now() + std::chrono::seconds(10));
    return context.request(manifest_, request);
  }

 private:
  // Returning the bare std::unexpected lets one helper serve every override, since it converts to
  // a PluginResult of whatever value type.
  static std::unexpected<PluginError> denied() { return std::unexpected(PluginError::permission_denied()); }
  Manifest manifest_;
};

// A loopback CurseForge API and a plug-in pointed at it.
struct CurseForgeApi : ::testing::Test {
  // Declaration order matters: members are initialised from top to bottom, the plug-in reads the
  // server's base URL and the host reads the plug-in's manifest. Moving one of them up would make
  // it read an object that is not yet constructed.
  HttpServer server;
  // The blanks around the key are needed by the tests below, which expect the header to carry
  // cf-key-1 without them.
  CurseForge plugin{" cf-key-1 \n", Endpoints{.api = server.base_url(), .site = "https://www.curseforge.com"}};
  Host host{plugin.manifest()};

  // Answers with a fixed body and a success status. Tests call it again for the same method and
  // path to replace the earlier answer.
  void answer(std::string method, std::string path, std::string json) {
    server.route(std::move(method), std::move(path), HttpResponse::ok(std::move(json), "application/json"));
  }
  // For answers that depend on the request or have to count it. The handlers below capture locals
  // of their test by reference, so requests may come only while those locals are alive.
  void handle(std::string method, std::string path, HttpServer::Handler handler) {
    server.route(std::move(method), std::move(path), std::move(handler));
  }
};

// Pastes the text in as it stands, so it must already be JSON: a string needs its own quotes, and
// data(R"("x")") gives {"data":"x"}.
std::string data(const std::string& json) { return R"({"data":)" + json + "}"; }

// `extra` is pasted in before the closing brace and so must start with a comma. With none,
// file_json(4, 3) gives {"id":4,"modId":3,"fileName":"f4.jar"}, a file without a download link,
// game versions or fingerprint.
std::string file_json(std::uint64_t id, std::uint64_t mod, std::string extra = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"modId":)" + std::to_string(mod) + R"(,"fileName":"f)" +
         std::to_string(id) + R"(.jar")" + extra + "}";
}

// A success becomes a fixed text, so a test that expects an error fails with a readable difference
// instead of asking a successful result for its error.
std::string failure(const auto& result) { return result ? std::string("(success)") : result.error().to_string(); }

// --- the request frame ---

TEST_F(CurseForgeApi, SendsTrimmedKeyOnlyWithItsHeadersAndJudgesTheStatus) {
  answer("GET", "/v1/mods/1/files/2/changelog", data(R"("<p>fixed</p>")"));
  EXPECT_EQ(plugin.changelog(host, "1", "2").value(), "<p>fixed</p>");
  const auto get = server.received("/v1/mods/1/files/2/changelog").at(0);
  EXPECT_EQ(get.header("accept"), "application/json");
  EXPECT_EQ(get.header("x-api-key"), "cf-key-1");

  answer("POST", "/v1/mods", data("[]"));
  ASSERT_TRUE(plugin.project_summaries(host, {"1"}));
  // Keeps just the three headers the plug-in is answerable for, as other layers may add their own.
  // Comparing vectors also fixes their order, content type first.
  std::vector<std::string> names;
  const auto post = server.received("/v1/mods").at(0);
  for (const auto& header : post.headers)
    if (header.name == "content-type" || header.name == "accept" || header.name == "x-api-key")
      names.push_back(header.name);
  EXPECT_EQ(names, (std::vector<std::string>{"content-type", "accept", "x-api-key"}));

  struct Case {
    int status;
    const char* error;
  };
  // 299 and 300 sit on either side of the border between success and failure. 403 has a message of
  // its own that points at the key, while the other failures name just the status; each of them is
  // a NetworkFailure.
  for (auto [status, error] :
       {Case{299, "(success)"}, Case{300, "CurseForge returned HTTP 300"}, Case{404, "CurseForge returned HTTP 404"},
        Case{403, "CurseForge refused the launcher's API key (HTTP 403)"}}) {
    // The body is a readable answer for each status, so the outcome can depend on the status
    // alone.
    server.route("GET", "/v1/mods/1/files/2/changelog", HttpResponse::text(status, data(R"("x")")));
    auto result = plugin.changelog(host, "1", "2");
    EXPECT_EQ(failure(result), error) << status;
    if (!result) {
      EXPECT_TRUE(result.error().is(PluginError::Kind::NetworkFailure));
    }
  }
}

TEST_F(CurseForgeApi, ABlankKeyIsNoKey) {
  // Blanks and a tab trim down to nothing, which must count as having no key: the plug-in is then
  // off by default and its description asks for one.
  CurseForge keyless("  \t ", Endpoints{.api = server.base_url()});
  const auto manifest = keyless.manifest();
  EXPECT_FALSE(manifest.enabled_by_default);
  EXPECT_EQ(manifest.description.en,
            "Find, install and update content from CurseForge. This build of the launcher has no CurseForge API key, "
            "which it needs: enter yours in this plug-in's settings.");
  EXPECT_TRUE(plugin.manifest().enabled_by_default);
  // The granted host is the API's address without scheme or port. std::get throws if the first
  // permission is of another kind, so the network grant has to stay at index 0.
  EXPECT_EQ(std::get<Permission::Network>(manifest.permissions.at(0).value).hosts,
            std::vector<std::string>{"127.0.0.1"});

  // With no key to send, a 401 is explained as a missing key and not as a plain HTTP status. The
  // request still goes out, and without the header instead of with an empty one.
  server.route("GET", "/v1/mods/1/files/2/changelog", HttpResponse::text(401, "{}"));
  EXPECT_EQ(failure(keyless.changelog(host, "1", "2")),
            "CurseForge needs an API key: this build has none, and none is set in the plug-in's settings");
  EXPECT_FALSE(server.received("/v1/mods/1/files/2/changelog").at(0).header("x-api-key"));
}

// The key is a setting of the plug-in: a player's key goes out instead of the build's, and a
// build without one reaches CurseForge once the player enters theirs.
TEST_F(CurseForgeApi, ThePlayersKeySettingStandsInForTheBuildsKey) {
  const auto fields = plugin.manifest().settings;
  // Has to stop the test here on failure, because the next lines index the first field.
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].key, api_key_setting);
  EXPECT_EQ(fields[0].kind, (SettingKind{SettingKind::Text{.initial = "", .secret = true}}));

  answer("GET", "/v1/mods/1/files/2/changelog", data(R"("x")"));
  CurseForge keyless("", Endpoints{.api = server.base_url()});
  struct Case {
    const CurseForge* plugin;
    std::optional<std::string> setting;
    std::optional<std::string> sent;
  };
  // The order of choice is the player's setting, then the build's key, then no header. Both are
  // trimmed first, so a setting of two blanks falls through to cf-key-1.
  const std::vector<Case> cases{
      {&plugin, std::nullopt, "cf-key-1"},  // the build's
      {&plugin, "  ", "cf-key-1"},          // a blank setting is none
      {&plugin, " players-key\n", "players-key"},
      {&keyless, "players-key", "players-key"},
      {&keyless, std::nullopt, std::nullopt},
  };
  // `i` also picks the recorded request, which works because each case sends exactly one. A case
  // that sent none or two would shift the ones after it.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    host.api_key = cases[i].setting;
    (void)cases[i].plugin->changelog(host, "1", "2");
    const auto sent = server.received("/v1/mods/1/files/2/changelog").at(i).header("x-api-key");
    EXPECT_EQ(sent, cases[i].sent) << i;
  }
}

TEST_F(CurseForgeApi, HostRefusalsStayPermissionDeniedAndTheKeyNeverLeavesForOtherHosts) {
  // The manifest grants only the API host; a plug-in pointed elsewhere is refused by the host.
  CurseForge elsewhere("k", Endpoints{.api = "http://localhost:" + std::to_string(server.port())});
  auto result = elsewhere.changelog(host, "1", "2");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(PluginError::Kind::PermissionDenied));
  // The port is the test server's own, so an empty record shows that the refusal came before
  // anything was sent.
  EXPECT_EQ(server.received().size(), 0u);

  // Other host failures come back as failed requests carrying the host's words.
  server.stop();
  auto down = plugin.changelog(host, "1", "2");
  ASSERT_FALSE(down);
  EXPECT_TRUE(down.error().is(PluginError::Kind::NetworkFailure));
  EXPECT_FALSE(down.error().message().empty());
}

// IDs go into request paths, so the whole text must be one decimal number once outer blanks and a
// leading plus are gone. That is what turns down "1/../2" and "1?x=2", which would otherwise
// change the path or add a query. The range is 64 bits unsigned: 18446744073709551615 is read and
// the next number is refused.
TEST(Numbers, ReadDecimalIdsAndQuoteWhatTheyRefuse) {
  EXPECT_EQ(number(" 42 ").value(), 42u);
  EXPECT_EQ(number("+42").value(), 42u);
  EXPECT_EQ(number("18446744073709551615").value(), 18446744073709551615u);
  for (const char* refused : {"+", "-1", "4x2", "", "18446744073709551616", "1/../2", "1?x=2"})
    EXPECT_FALSE(number(refused)) << refused;
  EXPECT_EQ(number("abc").error().to_string(), "\"abc\" is not a CurseForge ID");
  // The refused text is quoted with escapes, so a quote, backslash or line break in it cannot
  // garble the message.
  EXPECT_EQ(number("a\"\\\n").error().to_string(), "\"a\\\"\\\\\\n\" is not a CurseForge ID");
  // Lists skip what cannot be read instead of failing, and keep order and repeats. Sorting and
  // removing repeats happens elsewhere, as the request bodies in the later tests show.
  EXPECT_EQ(numbers({"1", "x", " 2", "1"}), (std::vector<std::uint64_t>{1, 2, 1}));
}

TEST(Decode, ReadsTheEnvelopeStrictly) {
  auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
  auto plain = protocol::decode<std::string>(bytes(R"({"data":"x","extra":{"deep":[1]}})"));
  ASSERT_TRUE(plain);
  // An absent pagination stays absent, while the empty object on the next line is present with a
  // total of 0. Unknown members such as "extra" are passed over at whatever depth.
  EXPECT_FALSE(plain->pagination);
  EXPECT_EQ(protocol::decode<std::string>(bytes(R"({"data":"x","pagination":{}})"))->pagination->total_count, 0u);
  // One text for each way to be unreadable: no data at all, the same key twice, a wrong type, a
  // negative or null total, text after the end, empty input, and an array in place of the object.
  // All must give an error with the same prefix.
  for (const char* hostile : {R"({"pagination":null})", R"({"data":"x","data":"y"})", R"({"data":5})",
                              R"({"data":"x","pagination":{"totalCount":-1}})", R"({"data":"x"} trailing)",
                              R"({"data":"x","pagination":{"totalCount":null}})", "", "[]"}) {
    auto result = protocol::decode<std::string>(bytes(hostile));
    ASSERT_FALSE(result) << hostile;
    EXPECT_TRUE(result.error().message().starts_with("unexpected CurseForge answer: ")) << result.error().message();
  }
  // The message for a missing member names that member.
  EXPECT_NE(protocol::decode<std::string>(bytes("{}")).error().message().find("data"), std::string::npos);
  // Widths are checked: a release type above 255 or a fractional id makes the answer unreadable.
  EXPECT_FALSE(protocol::decode<protocol::RawFile>(bytes(data(R"({"id":1,"modId":2,"releaseType":256})"))));
  EXPECT_FALSE(protocol::decode<protocol::RawFile>(bytes(data(R"({"id":1.5,"modId":2})"))));
  // A file without its project ID is unreadable, in contrast to the optional members that may be
  // left out.
  EXPECT_FALSE(protocol::decode<protocol::RawFile>(bytes(data(R"({"id":1})"))));
}

// --- search ---

TEST(SearchPath, WritesSortFiltersAndListsFormEncoded) {
  // The sort is left at its default here. The default follows the text: with a search text the
  // path asks for sortField=1, and once the text is blank, further down, for sortField=2.
  SearchQuery query;
  query.text = "  iron chests ";
  EXPECT_EQ(query::search_path(query, 0, 20),
            "/v1/mods/search?gameId=432&classId=6&sortField=1&sortOrder=desc&index=0&pageSize=20"
            "&searchFilter=iron+chests");
  query.text = " ";
  query.kind = ProjectKind::Shader;
  query.game_versions = {"1.20.1"};
  // Just 5191 reaches the path. "x" is not a number, and the excluded 7 is left out of the
  // request.
  query.categories = {{.value = "5191"}, {.value = "x"}, {.value = "7", .exclude = true}};
  EXPECT_EQ(query::search_path(query, 40, 50),
            "/v1/mods/search?gameId=432&classId=6552&sortField=2&sortOrder=desc&index=40&pageSize=50"
            "&gameVersion=1.20.1&categoryId=5191");
  query.kind = ProjectKind::Mod;
  query.sort = Sort::Newest;
  // More than one version switches the parameter from gameVersion to gameVersions with a JSON
  // list. The quote inside the second version is dropped and its ampersand becomes %26, so the
  // value can neither end the JSON string nor start another parameter.
  query.game_versions = {"1.20.1", "1.20\"&4"};
  // Loader names are matched without regard to case and sent as numbers, fabric as 4 and Quilt as
  // 5. optifine has no number and drops out. A single loader, as below, uses modLoaderType without
  // a list.
  query.loaders = {{.value = "fabric"}, {.value = "Quilt"}, {.value = "optifine"}};
  query.categories = {};
  EXPECT_EQ(query::search_path(query, 0, 1),
            "/v1/mods/search?gameId=432&classId=6&sortField=11&sortOrder=desc&index=0&pageSize=1"
            "&gameVersions=%5B%221.20.1%22%2C%221.20%264%22%5D&modLoaderTypes=%5B4%2C5%5D");
  query.loaders = {{.value = "NeoForge"}};
  query.game_versions = {};
  EXPECT_TRUE(query::search_path(query, 0, 1).ends_with("&modLoaderType=6"));
}

TEST_F(CurseForgeApi, SearchPagesThroughTheFirstTenThousandResults) {
  std::vector<std::string> targets;
  // Each request gets the same 50 mods, numbered 0 to 49. Number 0 has a class that is not shown
  // and number 1 has none, so 48 of each batch remain.
  handle("GET", "/v1/mods/search", [&](const HttpRequest& request) {
    targets.push_back(request.query);
    std::string mods = "[";
    for (int i = 0; i < 50; ++i)
      mods +=
          std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"name":"M","classId":)" +
          (i == 0   ? "6945"
           : i == 1 ? "null"
                    : "6") +
          R"(,"downloadCount":12.9,"authors":[{"name":"  "},{"name":" Ann "}],"logo":{"thumbnailUrl":"","url":"https://i/x.png"}})";
    // Replaces the opening brace that data() wrote with a brace and a pagination member, which
    // puts the total in front of the data.
    return HttpResponse::ok(data(mods + "]").replace(0, 1, R"({"pagination":{"totalCount":250000},)"),
                            "application/json");
  });
  SearchQuery query;
  // Page 99 of 100 results starts at index 9900 and is the last one within the first 10,000. It
  // takes two requests of 50, at 9900 and 9950.
  query.page = 99;
  query.page_size = 100;
  auto page = plugin.search(host, query);
  ASSERT_TRUE(page) << page.error().to_string();
  EXPECT_EQ(targets.size(), 2u);
  EXPECT_NE(targets.at(0).find("&index=9900&pageSize=50"), std::string::npos);
  EXPECT_NE(targets.at(1).find("&index=9950&pageSize=50"), std::string::npos);
  // The reported 250,000 is cut to what can be reached, so the total never promises pages that
  // would come back empty.
  EXPECT_EQ(page->total, 10'000u);
  ASSERT_EQ(page->hits.size(), 96u);  // class 6945 and no class are left out
  EXPECT_EQ(page->hits[0].id, "2");
  // The first author is blank and is passed over, and the name taken is trimmed. In the same way
  // the empty thumbnail gives way to the full logo, and 12.9 downloads are cut to 12.
  EXPECT_EQ(page->hits[0].author, "Ann");
  EXPECT_EQ(page->hits[0].downloads, 12u);
  EXPECT_EQ(page->hits[0].icon_url, "https://i/x.png");

  // This page would start at 100 * 100 = 10,000, past the limit, so it is answered as empty
  // without a request but still with the total.
  query.page = 100;
  EXPECT_EQ(plugin.search(host, query).value(), (SearchPage{.hits = {}, .total = 10'000}));
  EXPECT_EQ(targets.size(), 2u);
  query.page = 0;
  // A sort the search does not support fails before anything is sent; the count of requests stays
  // at two.
  query.sort = Sort::Follows;
  EXPECT_EQ(failure(plugin.search(host, query)), "unsupported content search selection");
  EXPECT_EQ(targets.size(), 2u);
}

TEST_F(CurseForgeApi, SearchStopsAtAShortPageAndFailsWholeOnAnUnreadableOne) {
  int calls = 0;
  handle("GET", "/v1/mods/search", [&](const HttpRequest&) {
    ++calls;
    return HttpResponse::ok(data(R"([{"id":1,"classId":6}])"), "application/json");
  });
  SearchQuery query;
  query.page_size = 100;
  // One record is fewer than the 50 asked for, so there is no more to read and the second request
  // for the page of 100 is not made.
  EXPECT_EQ(plugin.search(host, query)->hits.size(), 1u);
  EXPECT_EQ(calls, 1);
  // The ID is a string here. One such record fails the whole search and is not skipped, unlike
  // records of a class that is not shown.
  answer("GET", "/v1/mods/search", data(R"([{"id":"1","classId":6}])"));
  EXPECT_TRUE(failure(plugin.search(host, query)).starts_with("unexpected CurseForge answer: "));
}

TEST_F(CurseForgeApi, ANullInAShownFieldReadsAsAbsentAndHidesNoRecord) {
  // One record of the page carries a null in every field that is only shown.
  answer("GET", "/v1/mods/search", data(R"([
    {"id":1,"classId":6,"summary":null,"links":null,"dateModified":null,"authors":[{"name":null},{"name":"Ann"}],
     "screenshots":[{"title":null,"description":null,"url":"https://i/s.png"}]},
    {"id":2,"classId":6,"summary":"fine"}])"));
  SearchQuery query;
  query.page_size = 100;
  auto page = plugin.search(host, query);
  ASSERT_TRUE(page) << page.error().to_string();
  ASSERT_EQ(page->hits.size(), 2u);
  // The first author's name is null and counts as missing, so the next name is taken.
  EXPECT_EQ(page->hits[0].author, "Ann");
  EXPECT_EQ(page->hits[1].id, "2");

  answer("GET", "/v1/mods/3", data(R"({"id":3,"links":{"websiteUrl":"https://site/p"}})"));
  answer("GET", "/v1/mods/3/files",
         R"({"pagination":{"totalCount":2},"data":[)" +
             file_json(4, 3, R"(,"fileFingerprint":null,"sortableGameVersions":[{"gameVersion":null}])") + "," +
             file_json(5, 3) + "]}");
  auto versions = plugin.versions(host, "3", true);
  ASSERT_TRUE(versions) << versions.error().to_string();
  // The nulls in the fingerprint and in the game version entry must not cost file 4 its place in
  // the list.
  EXPECT_EQ(versions->size(), 2u);
}

// --- filter choices ---

TEST_F(CurseForgeApi, FilterChoicesNameCategoriesByLocaleAndGroupResolutions) {
  answer("GET", "/v1/categories", data(R"([
    {"id":4736,"name":"Skyblock","classId":4471},
    {"id":427,"name":"Thermal","classId":6},
    {"id":393,"name":"256x","classId":12},
    {"id":394,"name":"256x","classId":6},
    {"id":6,"name":"Mods","classId":6,"isClass":true},
    {"id":5,"name":"Loose"},
    {"id":395,"name":"16X","classId":12}])"));
  answer(
      "GET", "/v1/minecraft/version",
      data(
          R"([{"versionString":"23w14a"},{"versionString":"1.20.1 Snapshot"},{"versionString":"  "},{}, {"versionString":" 1.8"}])"));
  host.locale_tag = "zh-CN";
  auto choices = plugin.filter_choices(host);
  ASSERT_TRUE(choices) << choices.error().to_string();
  EXPECT_EQ(server.received("/v1/categories").at(0).query, "gameId=432");
  std::vector<std::string> rows;
  for (const auto& tag : choices->categories) rows.push_back(tag.id + " " + tag.name + " " + tag.header);
  // "Loose" belongs to no class and "Mods" is a class itself, so both are left out. The header
  // "resolutions" needs class 12 as well as the name: 256x under class 6 is an ordinary category,
  // and so is 16X with its capital letter. The order of the answer is kept.
  EXPECT_EQ(rows, (std::vector<std::string>{"4736 空岛 categories", "427 Thermal categories", "393 256x resolutions",
                                            "394 256x categories", "395 16X categories"}));
  EXPECT_EQ(choices->categories[2].kind, ProjectKind::ResourcePack);
  // Of the five rows, the blank one and the one without a version drop out. The flags follow the
  // wording, so 23w14a is expected as a release and the row with "Snapshot" in it as a snapshot.
  // The text itself is not trimmed, as " 1.8" shows.
  ASSERT_EQ(choices->game_versions.size(), 3u);
  EXPECT_TRUE(choices->game_versions[0].release);
  EXPECT_TRUE(choices->game_versions[1].snapshot);
  EXPECT_EQ(choices->game_versions[2].version, " 1.8");
  // Neither answer mentions loaders, so this list comes from the plug-in itself.
  EXPECT_EQ(choices->loaders.size(), 4u);

  // The language tag is compared with its case: "EN" gets the Chinese name, "en-US" the English
  // one.
  host.locale_tag = "EN";
  EXPECT_EQ(plugin.filter_choices(host)->categories[0].name, "空岛");
  host.locale_tag = "en-US";
  EXPECT_EQ(plugin.filter_choices(host)->categories[0].name, "Skyblock");
}

// --- projects ---

TEST_F(CurseForgeApi, ProjectReadsTheModAndItsDescriptionWhichMayFail) {
  answer("GET", "/v1/mods/7", data(R"({"id":7,"name":"Iron Chests","classId":6,"summary":"More chests",
    "links":{"websiteUrl":"https://www.curseforge.com/minecraft/mc-mods/iron","sourceUrl":"https://git/x","wikiUrl":"  "},
    "downloadCount":-5,"logo":null,
    "screenshots":[{"url":"  "},{"title":"T","thumbnailUrl":"https://t","url":"https://full"},{"url":"https://only"}],
    "categories":[{"id":412,"name":"Technology"}],"allowModDistribution":false,
    "latestFilesIndexes":[{"gameVersion":"1.20.1","fileId":1,"modLoader":6},{"gameVersion":"","fileId":2,"modLoader":4},
                          {"gameVersion":"1.20.1","fileId":3,"modLoader":2},{"gameVersion":"1.19.2","fileId":4}],
    "dateCreated":"2019-01-01T00:00:00Z","dateReleased":"","dateModified":"2024-03-04T05:06:07Z"})"));
  // The description is a second request whose failure leaves the body empty and does not fail the
  // project.
  server.route("GET", "/v1/mods/7/description", HttpResponse::text(404, "gone"));
  host.locale_tag = "zh-CN";
  auto project = plugin.project(host, " 7 ");
  ASSERT_TRUE(project) << project.error().to_string();
  EXPECT_EQ(project->body, "");
  EXPECT_EQ(project->downloads, 0u);
  EXPECT_EQ(project->icon_url, "");
  EXPECT_EQ(project->page_url, "https://www.curseforge.com/minecraft/mc-mods/iron");
  EXPECT_EQ(project->categories, std::vector<std::string>{"科技"});
  // The blank wiki link is left out, and the website link is given as page_url and not repeated
  // here.
  ASSERT_EQ(project->links.size(), 1u);
  EXPECT_EQ(project->links[0].label, "source");
  // Loader 6 is neoforge and 4 is fabric; 2 adds no name. The entry with the empty game version
  // still counts for its loader, though it adds nothing to the versions below. Those appear once
  // each, in the order of the answer.
  EXPECT_EQ(project->loaders, (std::vector<std::string>{"fabric", "neoforge"}));
  EXPECT_EQ(project->game_versions, (std::vector<std::string>{"1.20.1", "1.19.2"}));
  EXPECT_EQ(project->followers, std::nullopt);
  EXPECT_TRUE(project->website_only);
  EXPECT_EQ(project->published, "2019-01-01T00:00:00Z");
  EXPECT_EQ(project->updated, "2024-03-04T05:06:07Z");  // an empty release date
  EXPECT_EQ(project->client_side, SideSupport::Unknown);
  EXPECT_EQ(project->license, std::nullopt);
  ASSERT_EQ(project->gallery.size(), 2u);
  EXPECT_EQ(project->gallery[0].url, "https://t");
  EXPECT_EQ(project->gallery[0].raw_url, "https://full");
  EXPECT_EQ(project->gallery[0].ordering, 1);  // the left-out first screenshot keeps its place
  EXPECT_EQ(project->gallery[1].url, "https://only");
  EXPECT_EQ(project->gallery[1].raw_url, "https://only");
  EXPECT_EQ(project->gallery[1].ordering, 2);

  answer("GET", "/v1/mods/7/description", data(R"("<p>hi</p>")"));
  EXPECT_EQ(plugin.project(host, "7")->body, "<p>hi</p>");

  // Class 17 is none of the four supported kinds. The project is refused only after its
  // description was asked for too, hence the one request counted below.
  answer("GET", "/v1/mods/8", data(R"({"id":8,"classId":17,"links":{"websiteUrl":"http://x"}})"));
  answer("GET", "/v1/mods/8/description", data(R"("")"));
  EXPECT_EQ(failure(plugin.project(host, "8")), "not a mod, modpack, resource pack or shader");
  EXPECT_EQ(server.requests("/v1/mods/8/description"), 1u);

  // An ID that cannot be read is refused before it can become part of a path, so the count of
  // requests must not move.
  const auto before = server.received().size();
  EXPECT_EQ(failure(plugin.project(host, "../8")), "\"../8\" is not a CurseForge ID");
  EXPECT_EQ(server.received().size(), before);
}

TEST_F(CurseForgeApi, SummariesAskEachReadableIdOnceInGroups) {
  std::vector<std::string> bodies;
  handle("POST", "/v1/mods", [&](const HttpRequest& request) {
    bodies.push_back(request.body);
    return HttpResponse::ok(data(R"([{"id":12,"name":"A","classId":17,"links":{"websiteUrl":"HTTPS://X"}}])"),
                            "application/json");
  });
  // "12" and " 12 " are the same ID, "word" is skipped and "+7" reads as 7, which leaves [7,12],
  // sorted and in a single request.
  auto rows = plugin.project_summaries(host, {"12", " 12 ", "word", "+7"});
  ASSERT_TRUE(rows);
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"modIds":[7,12],"filterPcOnly":true})"});
  ASSERT_EQ(rows->size(), 1u);
  // A summary of an unsupported class is kept without a kind, where project() above refuses it.
  // The page link is dropped because its scheme is in capitals.
  EXPECT_FALSE(rows->at(0).kind);
  EXPECT_EQ(rows->at(0).page_url, "");
  EXPECT_TRUE(plugin.project_summaries(host, {"x"})->empty());
  EXPECT_EQ(bodies.size(), 1u);

  // 2500 IDs make three more requests, after the one already recorded. The last starts with 2000,
  // which shows that the groups are filled in numeric order and that the first two hold 2000 IDs
  // between them.
  std::vector<std::string> many;
  for (int i = 0; i < 2500; ++i) many.push_back(std::to_string(i));
  ASSERT_TRUE(plugin.project_summaries(host, many));
  EXPECT_EQ(bodies.size(), 4u);
  EXPECT_TRUE(bodies[3].starts_with(R"({"modIds":[2000,)"));
}

// --- files and versions ---

TEST(Protocol, LoaderTypesAndVersionsBeforeFabric) {
  EXPECT_EQ(protocol::loader_type("NeoForge"), 6);
  EXPECT_FALSE(protocol::loader_type("optifine"));
  // True for 1.x with x below 14, whatever follows the number. A missing or negative x does not
  // count, nor does 4294967296, which would wrap around to 0 in 32 bits and pass for 1.0.
  for (const char* yes : {"1.12.2", "1.7.10", "1.13-pre1", "1.0"}) EXPECT_TRUE(protocol::before_fabric(yes)) << yes;
  for (const char* no : {"1.14", "1.20.1", "1.16.5", "1", "2.1", "1.", "1.-3", "1.4294967296"})
    EXPECT_FALSE(protocol::before_fabric(no)) << no;
}

TEST(ConvertCategories, ResolutionsAreResourcePackNamesLikeSixteenX) {
  std::vector<protocol::RawCategory> raw;
  // A resolution name starts with digits followed directly by a small x; more text may come after
  // it. The last name is one above the 32-bit range and so is no resolution either.
  for (const char* name : {"512x and Higher", "16x", "x", "16X", "-16x", " 16x", "4294967296x"})
    raw.push_back({.id = 1, .name = name, .class_id = 12, .is_class = std::nullopt});
  std::vector<std::string> headers;
  for (const auto& tag : convert::categories(raw, "en")) headers.push_back(tag.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"resolutions", "resolutions", "categories", "categories", "categories",
                                               "categories", "categories"}));
  EXPECT_EQ(convert::category_name(405, "Misc", "zh"), "杂项");
  EXPECT_EQ(convert::category_name(425, "Misc", ""), "杂项");
  // An ID without a translation keeps the name from the answer, even for a Chinese locale.
  EXPECT_EQ(convert::category_name(427, "Thermal", "zh"), "Thermal");
}

TEST(ConvertVersion, ReadsNamesHashesVersionsAndLoaders) {
  auto read = [](const std::string& json) {
    auto raw = protocol::decode<protocol::RawFile>(Bytes(json.begin(), json.end()));
    // EXPECT and not ASSERT, because ASSERT leaves with a plain return, which does not compile in
    // a lambda that returns a value.
    EXPECT_TRUE(raw) << raw.error().to_string();
    return *raw;
  };
  auto file = read(data(R"({"id":5,"modId":9,"fileName":"a.jar","displayName":"  ","releaseType":2,
    "hashes":[{"algo":1,"value":"ABC"},{"algo":2,"value":"0123456789012345678901234567890123456789"},
              {"algo":1,"value":"ABCDEF0123456789ABCDEF0123456789ABCDEF01"}],
    "gameVersions":["1.20.1","Fabric","Client","1.16.5"],"downloadCount":1234.9,
    "downloadUrl":"http://insecure/a.jar","dependencies":[{"modId":3,"relationType":3},{"modId":4,"relationType":6}]})"))
                  .data;
  auto version = convert::version(file, std::string("https://www.curseforge.com/minecraft/mc-mods/a//"));
  ASSERT_TRUE(version);
  // The display name is blank, so the file name stands in for it.
  EXPECT_EQ(version->name, "a.jar");
  EXPECT_EQ(version->channel, ReleaseChannel::Beta);
  // The first value marked as algorithm 1 is too short for a SHA-1, and the second entry has the
  // right length but another algorithm. The third is taken and written in small letters.
  EXPECT_EQ(version->files.at(0).sha1, "abcdef0123456789abcdef0123456789abcdef01");
  // A link that is not https is dropped. The file stays usable through its page, built from the
  // project's link with the trailing slashes removed.
  EXPECT_EQ(version->files.at(0).url, "");
  EXPECT_EQ(version->files.at(0).download_page, "https://www.curseforge.com/minecraft/mc-mods/a/files/5");
  EXPECT_EQ(version->game_versions, (std::vector<std::string>{"1.20.1", "1.16.5"}));
  EXPECT_EQ(version->loaders, std::vector<std::string>{"fabric"});
  EXPECT_EQ(version->downloads, 1234u);
  EXPECT_EQ(version->dependencies.at(0).kind, DependencyKind::Required);
  EXPECT_EQ(version->dependencies.at(1).kind, DependencyKind::Other);

  struct Case {
    std::string game_versions;
    std::vector<std::string> versions;
    std::vector<std::string> loaders;
  };
  // Loaders come out in small letters, sorted and without repeats, whereas versions lose a repeat
  // only when it directly follows its twin: the third case keeps 1.12.2 twice. Forge is assumed
  // when no loader is named and every version is older than Fabric; a single 1.16.5 in the list is
  // enough to prevent that.
  for (const auto& [list, versions, loaders] :
       {Case{R"(["NeoForge","Forge","forge"])", {}, {"forge", "neoforge"}},
        Case{R"(["Iris","OptiFine","1.13-pre1"])", {"1.13-pre1"}, {"iris", "optifine"}},
        Case{R"(["1.12.2","1.12.2","1.7.10","1.12.2"])", {"1.12.2", "1.7.10", "1.12.2"}, {"forge"}},
        Case{R"(["1.12.2","1.16.5"])", {"1.12.2", "1.16.5"}, {}}}) {
    auto raw = read(data(R"({"id":1,"modId":1,"fileName":"x","gameVersions":)" + list + "}")).data;
    EXPECT_EQ(raw.minecraft_versions(), versions) << list;
    EXPECT_EQ(raw.loaders(), loaders) << list;
  }
  // A file without a name cannot be offered as a version, so the result is empty.
  EXPECT_FALSE(convert::version(read(data(R"({"id":1,"modId":1,"fileName":""})")).data, std::nullopt));
}

TEST_F(CurseForgeApi, VersionsReadPagesWhileThereAreMore) {
  answer("GET", "/v1/mods/3", data(R"({"id":3,"links":{"websiteUrl":"https://site/p"}})"));
  handle("GET", "/v1/mods/3/files", [&](const HttpRequest& request) {
    // The first page is full with 1000 files and the total is 1001, so one more request at index
    // 1000 is due. It brings the single file 5000, which must come last in the result.
    const bool first = request.query.starts_with("index=0&");
    std::string files = "[";
    for (int i = 0; i < (first ? 1000 : 1); ++i)
      files += std::string(i ? "," : "") + file_json(first ? i + 1 : 5000, 3);
    return HttpResponse::ok(R"({"pagination":{"totalCount":1001},"data":)" + files + "]}", "application/json");
  });
  auto versions = plugin.versions(host, "3", true);
  ASSERT_TRUE(versions) << versions.error().to_string();
  EXPECT_EQ(versions->size(), 1001u);
  const auto pages = server.received("/v1/mods/3/files");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].query, "index=1000&pageSize=1000");
  EXPECT_EQ(versions->back().files.at(0).download_page, "https://site/p/files/5000");
}

TEST_F(CurseForgeApi, ReadFileRefusesAnotherFileAndVersionFilesAskTheModOnlyWithoutALink) {
  // The answer has the right file ID but belongs to project 99 and not 3, so it must not be taken
  // for the file asked for.
  answer("GET", "/v1/mods/3/files/4", data(file_json(4, 99)));
  EXPECT_EQ(failure(plugin.dependencies(host, {.project_id = "3", .version_id = "4"})),
            "CurseForge returned a different file or project");
  // This file carries no download link, so the mod is asked for its page, from which the file's
  // page is built.
  answer("GET", "/v1/mods/3/files/4", data(file_json(4, 3)));
  answer("GET", "/v1/mods/3", data(R"({"id":3,"links":{"websiteUrl":"https://site/p/"}})"));
  auto files = plugin.version_files(host, {.project_id = "3", .version_id = "4"});
  ASSERT_TRUE(files);
  EXPECT_EQ(files->at(0).download_page, "https://site/p/files/4");
  EXPECT_EQ(failure(plugin.version_files(host, {.project_id = "3", .version_id = "4?x"})),
            "\"4?x\" is not a CurseForge ID");
}

TEST_F(CurseForgeApi, ResolveFilesKeepsOnlyTheFilesAskedForUnderTheirProject) {
  std::vector<std::string> bodies;
  // The answer gives 500 to project 11 and adds 700, which was never asked for because its project
  // ID "x" cannot be read. Both the pair of project 10 with file 500 and the file 700 must
  // therefore be missing from the result.
  handle("POST", "/v1/mods/files", [&](const HttpRequest& request) {
    bodies.push_back(request.body);
    return HttpResponse::ok(data("[" + file_json(500, 11) + "," + file_json(600, 12) + "," + file_json(700, 5) + "]"),
                            "application/json");
  });
  answer("POST", "/v1/mods", data(R"([{"id":11,"name":"Eleven","links":{"websiteUrl":"https://site/e"}}])"));
  auto files = plugin.resolve_files(host, {{.project_id = "10", .version_id = "500"},
                                           {.project_id = "11", .version_id = "500"},
                                           {.project_id = "12", .version_id = "600"},
                                           {.project_id = "x", .version_id = "700"}});
  ASSERT_TRUE(files) << files.error().to_string();
  EXPECT_EQ(bodies, std::vector<std::string>{R"({"fileIds":[500,600]})"});
  // The mods are asked for after the files have been matched, so project 10 does not appear.
  EXPECT_EQ(server.received("/v1/mods").at(0).body, R"({"modIds":[11,12],"filterPcOnly":true})");
  ASSERT_EQ(files->size(), 2u);
  EXPECT_EQ(files->at(0).download_page, "https://site/e/files/500");
  EXPECT_EQ(files->at(1).project_id, "12");
  // The answer left out project 12. Its file is still returned, just without a page.
  EXPECT_FALSE(files->at(1).download_page);
  EXPECT_TRUE(plugin.resolve_files(host, {{.project_id = "1", .version_id = "abc"}})->empty());
  EXPECT_EQ(bodies.size(), 1u);
}

// --- identification and updates ---

FileIdentity murmur(std::string key, std::uint32_t fingerprint) {
  // The SHA-1 comes first, so the Murmur2 value has to be found by its kind and not by its
  // position.
  return {.key = std::move(key),
          .hashes = {{.kind = FingerprintKind::Sha1, .sha1 = "aa", .murmur2 = 0},
                     {.kind = FingerprintKind::Murmur2, .sha1 = "", .murmur2 = fingerprint}}};
}

TEST_F(CurseForgeApi, IdentifyAsksEachFingerprintOnceAndAnswersEveryFileThatHasIt) {
  answer("POST", "/v1/fingerprints/432",
         data(R"({"exactMatches":[
    {"file":)" +
              file_json(1, 10, R"(,"fileFingerprint":77)") + R"(},
    {"file":)" +
              file_json(2, 10, R"(,"fileFingerprint":77)") + R"(},
    {"file":)" +
              file_json(3, 10, R"(,"fileFingerprint":4294967296)") + R"(},
    {"file":{"id":4,"modId":10,"fileName":"","fileFingerprint":5}}]})"));
  // "a" and "c" share 77, which is sent once and answered for both. Of the two files with 77, file
  // 2 is expected. "b" gets nothing, since the only file with 5 has no name, and file 3 carries a
  // fingerprint one above the 32-bit range.
  auto found = plugin.identify(host, {murmur("a", 77), murmur("b", 5), murmur("c", 77)});
  ASSERT_TRUE(found) << found.error().to_string();
  EXPECT_EQ(server.received("/v1/fingerprints/432").at(0).body, R"({"fingerprints":[5,77]})");
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ(found->at("a").id, "2");
  EXPECT_EQ(found->at("c").id, "2");

  FileIdentity sha1_only{.key = "d", .hashes = {{.kind = FingerprintKind::Sha1, .sha1 = "aa", .murmur2 = 0}}};
  // One file without a Murmur2 fingerprint fails the whole call before any request, and the empty
  // list below sends none either. That is why the count stays at one.
  auto refused = plugin.identify(host, {murmur("a", 77), sha1_only});
  EXPECT_EQ(failure(refused), "CurseForge requires a Murmur2 fingerprint");
  EXPECT_TRUE(refused.error().is(PluginError::Kind::Invalid));
  EXPECT_TRUE(plugin.identify(host, {})->empty());
  EXPECT_EQ(server.requests("/v1/fingerprints/432"), 1u);
}

TEST(NewestCompatible, TakesTheNewestFittingEntryNoLessStable) {
  protocol::RawMod mod;
  mod.class_id = 6;
  auto entry = [](std::string game, std::uint64_t id, std::uint8_t type, std::optional<std::uint8_t> loader) {
    return protocol::RawFileIndex{
        .game_version = std::move(game), .file_id = id, .release_type = type, .mod_loader = loader};
  };
  // With file 100 of type 1 installed, Fabric (4) can take just 120: 150 is a beta, 90 is older,
  // 300 has a blank after its game version, 200 is for another loader and 210 names none. Once the
  // installed file is a beta itself, 150 fits as well and wins by its higher ID.
  mod.latest_files_indexes = {entry("1.20.1", 150, 2, 4),  entry("1.20.1", 120, 1, 4), entry("1.20.1", 90, 1, 4),
                              entry("1.20.1 ", 300, 1, 4), entry("1.20.1", 200, 1, 1), entry("1.20.1", 210, 1, {})};
  protocol::RawFile installed;
  installed.id = 100;
  installed.release_type = 1;
  const query::Compatibility fabric{.game_version = "1.20.1", .loader = "Fabric"};
  EXPECT_EQ(query::newest_compatible(mod, installed, fabric), 120u);
  installed.release_type = 2;
  EXPECT_EQ(query::newest_compatible(mod, installed, fabric), 150u);
  // optifine has no loader number, and the entry without a loader is then accepted. For class 12,
  // below, the loader does not matter, so even a Fabric request gets 210.
  EXPECT_EQ(query::newest_compatible(mod, installed, {.game_version = "1.20.1", .loader = "optifine"}), 210u);
  mod.class_id = 12;
  EXPECT_EQ(query::newest_compatible(mod, installed, fabric), 210u);
  mod.class_id = 6;
  // An entry that names no loader fits Forge for 1.12.2, which is older than Fabric, but not for
  // 1.16.5.
  mod.latest_files_indexes = {entry("1.12.2", 130, 1, {}), entry("1.16.5", 140, 1, {})};
  EXPECT_EQ(query::newest_compatible(mod, installed, {.game_version = "1.12.2", .loader = "forge"}), 130u);
  EXPECT_FALSE(query::newest_compatible(mod, installed, {.game_version = "1.16.5", .loader = "forge"}));
  // Every entry now has a lower ID than the installed file, so there is nothing newer.
  installed.id = 500;
  EXPECT_FALSE(query::newest_compatible(mod, installed, {.game_version = "1.12.2", .loader = std::nullopt}));
}

TEST_F(CurseForgeApi, LatestForReadsTheMatchesTheirModsAndTheNewerFiles) {
  answer("POST", "/v1/fingerprints/432",
         data(R"({"exactMatches":[{"file":)" + file_json(100, 10, R"(,"fileFingerprint":9,"releaseType":1)") + "}]}"));
  answer("POST", "/v1/mods", data(R"([{"id":10,"classId":6,"links":{"websiteUrl":"https://site/m"},
    "latestFilesIndexes":[{"gameVersion":"1.20.1","fileId":120,"releaseType":1,"modLoader":4}]}])"));
  answer("POST", "/v1/mods/files", data("[" + file_json(120, 10) + "]"));
  // Three requests build on each other: the fingerprint finds file 100 of project 10, the
  // project's index names 120 as newer, and 120 is then read. "x" and "y" share a fingerprint, so
  // both get the file although it is asked for once.
  auto latest = plugin.latest_for(host, {murmur("x", 9), murmur("y", 9)}, "1.20.1", std::string("fabric"));
  ASSERT_TRUE(latest) << latest.error().to_string();
  ASSERT_EQ(latest->size(), 2u);
  EXPECT_EQ(latest->at("y").id, "120");
  EXPECT_EQ(latest->at("x").files.at(0).download_page, "https://site/m/files/120");
  EXPECT_EQ(server.received("/v1/mods/files").at(0).body, R"({"fileIds":[120]})");

  // The index has no entry for 1.19, so the last of the three requests is not sent and the count
  // stays at one.
  EXPECT_TRUE(plugin.latest_for(host, {murmur("x", 9)}, "1.19", std::nullopt)->empty());
  EXPECT_EQ(server.requests("/v1/mods/files"), 1u);
}

TEST_F(CurseForgeApi, MatchesForFingerprintsNeverAskedAreIgnored) {
  // The answer matches 8 as well, which nobody asked about.
  answer("POST", "/v1/fingerprints/432",
         data(R"({"exactMatches":[{"file":)" + file_json(100, 10, R"(,"fileFingerprint":9,"releaseType":1)") +
              R"(},{"file":)" + file_json(200, 20, R"(,"fileFingerprint":8,"releaseType":1)") + "}]}"));
  answer("POST", "/v1/mods", data(R"([{"id":10,"classId":6,
    "latestFilesIndexes":[{"gameVersion":"1.20.1","fileId":120,"releaseType":1,"modLoader":4}]},
    {"id":20,"classId":6,
    "latestFilesIndexes":[{"gameVersion":"1.20.1","fileId":220,"releaseType":1,"modLoader":4}]}])"));
  // The answers cover project 20 and its file as completely as project 10, so only the plug-in's
  // own comparison with the fingerprints asked for can keep them out.
  answer("POST", "/v1/mods/files", data("[" + file_json(120, 10) + "," + file_json(220, 20) + "]"));

  auto latest = plugin.latest_for(host, {murmur("x", 9)}, "1.20.1", std::string("fabric"));
  ASSERT_TRUE(latest) << latest.error().to_string();
  ASSERT_EQ(latest->size(), 1u);
  EXPECT_EQ(latest->at("x").id, "120");
  // For the same match, identify() gives the file that was found, 100, where latest_for() gave its
  // successor, 120.
  auto found = plugin.identify(host, {murmur("x", 9)});
  ASSERT_TRUE(found) << found.error().to_string();
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->at("x").id, "100");
}

}  // namespace
}  // namespace tervane_plugin_curseforge
