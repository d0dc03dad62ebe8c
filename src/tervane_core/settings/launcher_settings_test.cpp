#include "tervane_core/settings/launcher_settings.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tervane_core/storage/persist.hpp"
#include "tervane_json/json.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::settings {
namespace {

namespace persist = storage::persist;

using tervane_testkit::file_contents;

std::filesystem::path testdata(std::string_view name) {
  const char* root = std::getenv("TERVANE_TESTDATA");
  return std::filesystem::path(root != nullptr ? root : TERVANE_CORE_TESTDATA) / "settings" / "testdata" / name;
}

std::expected<LauncherSettings, tervane_json::JsonError> read(std::string_view text) {
  return tervane_json::read<LauncherSettings>(text);
}

TEST(LauncherSettings, FixtureWithEveryKeyRoundTripsByteForByte) {
  tervane_testkit::TempDir dir;
  const std::string original = file_contents(testdata("settings_full.json"));
  ASSERT_FALSE(original.empty());
  const auto file = dir.write("settings.json", original);

  auto loaded = persist::load<LauncherSettings>(file, settings_schema);
  ASSERT_TRUE(loaded) << loaded.error().message();
  ASSERT_FALSE(loaded->recovery.set_aside);
  const LauncherSettings& doc = loaded->document;
  EXPECT_EQ(doc.accounts.size(), 5u);
  EXPECT_EQ(doc.plugins.at("tervane.modrinth").values.at("limit"), SettingValue(Number{-5}));
  EXPECT_EQ(doc.preferences.look.wallpaper, WallpaperChoice::picture_at("/home/me/wall.png"));
  EXPECT_EQ(doc.launch.pre_launch, "echo \"starting\" \xC3\xA9");
  EXPECT_EQ(doc.selected()->name, "Alex");
  EXPECT_EQ(std::get<LocalSkin>(*doc.accounts[3].skin).model, SkinModel::Slim);

  LauncherSettings copy = doc;
  ASSERT_TRUE(persist::save(file, copy, settings_schema));
  EXPECT_EQ(file_contents(file), original);
  ASSERT_TRUE(persist::save(file, copy, settings_schema));
  EXPECT_EQ(file_contents(file), original);
}

TEST(LauncherSettings, EmptyObjectIsTheDefaultDocument) {
  const auto doc = read("{}");
  ASSERT_TRUE(doc);
  EXPECT_EQ(*doc, LauncherSettings{});
  EXPECT_EQ(doc->schema, 0u);
  EXPECT_TRUE(doc->auto_update && doc->auto_install_java && doc->auto_download_block_assets);
  EXPECT_EQ(doc->java_source, JavaSource::Mojang);
  EXPECT_EQ(doc->release_notes_seen, "0.2.4");
  EXPECT_FALSE(doc->terms_agreed());

  tervane_testkit::TempDir dir;
  LauncherSettings fresh;
  ASSERT_TRUE(persist::save(dir.path() / "settings.json", fresh, settings_schema));
  const std::string text = file_contents(dir.path() / "settings.json");
  EXPECT_TRUE(text.starts_with("{\n  \"schema\": 1,\n  \"plugins\": {},\n")) << text;
  EXPECT_EQ(text.find("download_source"), std::string::npos);
  EXPECT_EQ(text.find("terms_accepted"), std::string::npos);
  EXPECT_NE(text.find("\"selected_account\": null"), std::string::npos);
  EXPECT_NE(text.find("\"release_notes_seen\": \"0.2.4\""), std::string::npos);
}

TEST(LauncherSettings, UnknownKeysAreDroppedOnTheNextSave) {
  const auto doc = read(R"({"future_key": {"deep": [1, 2]}, "auto_update": false})");
  ASSERT_TRUE(doc);
  EXPECT_FALSE(doc->auto_update);
  EXPECT_EQ(tervane_json::write_pretty(*doc)->find("future_key"), std::string::npos);
}

TEST(LauncherSettings, UnreadableDocuments) {
  for (std::string_view bad : {
           R"({"accounts": [], "accounts": []})",
           R"({"accounts": [{"kind": "offline"}]})",
           R"({"accounts": [{"name": "A", "kind": "Microsoft"}]})",
           R"({"accounts": [{"name": "A", "kind": null}]})",
           R"({"accounts": [["A"]]})",
           R"({"default_max_memory_mb": -1})",
           R"({"default_max_memory_mb": 4294967296})",
           R"({"download_source": "mirrors"})",
           R"({"java_source": "graal"})",
           R"({"prefer_mirrors": null})",
           R"({"auth_servers": [{"name": "x"}]})",
           R"({"mirrors": [{"official_prefix": "a"}]})",
           R"({"accounts": [{"name": "A", "skin": {"model": "wide"}}]})",
           R"({"accounts": [{"name": "A", "skin": {"type": "csl"}}]})",
           R"({"accounts": [{"name": "A", "skin": {"type": "local", "type": "local"}}]})",
           R"({"plugins": {"p": {"values": {"k": {"Toggle": 1}}}}})",
           R"({"plugins": {"p": {"values": {"k": {"Toggle": true, "Text": "x"}}}}})",
           R"([])",
           R"({} {})",
       }) {
    EXPECT_FALSE(read(bad)) << bad;
  }
  // Ranges are the settings store's business, not the reader's.
  EXPECT_EQ(read(R"({"download_concurrency": 0})")->download_concurrency, 0u);
}

TEST(LauncherSettings, AccountsAndTheirKeys) {
  const auto doc = read(R"({"accounts": [
      {"name": "Steve"},
      {"name": "Alex", "uuid": "0123456789abcdef0123456789abcdef", "kind": "microsoft"},
      {"name": "Kai", "uuid": "fedcba9876543210fedcba9876543210", "kind": "third_party",
       "server": "https://auth.example/", "skin": null},
      {"name": "Lone", "uuid": "fedcba9876543210fedcba9876543210", "kind": "third_party"},
      {"name": "Old", "uuid": null, "server": null, "login": null}
  ]})");
  ASSERT_TRUE(doc) << doc.error().message();
  const auto& a = doc->accounts;
  EXPECT_EQ(a[0].kind, AccountKind::Offline);
  EXPECT_FALSE(a[0].uuid || a[0].needs_sign_in);
  EXPECT_EQ(a[0].key(), "Steve");
  EXPECT_EQ(a[1].key(), "msa:0123456789abcdef0123456789abcdef");
  EXPECT_EQ(a[2].key(), "ali:fedcba9876543210fedcba9876543210@https://auth.example/");
  EXPECT_EQ(a[3].key(), "Lone");
  EXPECT_EQ(a[4].key(), "Old");
  // Account lists compare every field, the skin choice included.
  auto changed = a;
  changed[3].skin = LittleSkin{};
  EXPECT_NE(changed, a);
}

TEST(LauncherSettings, DownloadSourceAndPluginStates) {
  const auto doc = read(R"({"download_source": null, "prefer_mirrors": true, "plugins": {"b": {}, "a": {}}})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->download_source, std::nullopt);
  EXPECT_EQ(doc->effective_download_source(), DownloadSourcePreference::MirrorFirst);
  EXPECT_EQ(doc->plugins.at("a"), PluginState{});
  const auto text = *tervane_json::write_compact(*doc);
  EXPECT_EQ(text.find("download_source"), std::string::npos);
  EXPECT_NE(text.find(R"("plugins":{"a":{"enabled":null,"values":{}},"b":{"enabled":null,"values":{}}})"),
            std::string::npos);
  EXPECT_EQ(read("{}")->effective_download_source(), DownloadSourcePreference::OfficialFirst);
}

TEST(LauncherSettings, BrokenFileIsSetAsideUnderTheNextFreeName) {
  tervane_testkit::TempDir dir;
  dir.write("settings.json.broken", "first");
  const auto file = dir.write("settings.json", R"({"accounts": [{"kind": "offline"}]})");
  auto loaded = persist::load<LauncherSettings>(file, settings_schema);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->recovery.set_aside);
  EXPECT_EQ(loaded->recovery.moved_to, dir.path() / "settings.json.broken.1");
  EXPECT_EQ(loaded->document, LauncherSettings{});
  EXPECT_EQ(file_contents(dir.path() / "settings.json.broken.1"), R"({"accounts": [{"kind": "offline"}]})");
}

}  // namespace
}  // namespace tervane_core::settings

namespace tervane_core::settings {
namespace {

AccountEntry entry(std::string name, std::optional<std::string> uuid, AccountKind kind = AccountKind::Offline) {
  AccountEntry out;
  out.name = std::move(name);
  out.uuid = std::move(uuid);
  out.kind = kind;
  return out;
}

TEST(AccountEntryProfile, reads_the_stored_uuid_or_derives_the_offline_id) {
  auto offline = entry("Player_1", std::nullopt);
  EXPECT_EQ(offline.profile_id()->compact(), "914e9094dd43376aa052b63bf94389aa");
  EXPECT_EQ(offline.profile()->id, offline.profile_id());

  auto given = entry("Steve", "0123ABCD-4567-89ab-CDEF-0123456789AB");
  EXPECT_EQ(given.profile_id()->compact(), "0123abcd456789abcdef0123456789ab");
  EXPECT_EQ(given.profile()->name, "Steve");
  EXPECT_EQ(given.profile()->id, given.profile_id());

  auto bad_uuid = entry("Steve", "not-an-id");
  EXPECT_EQ(bad_uuid.profile_id().error().message(), "profile id must be 32 hex digits");
  EXPECT_EQ(bad_uuid.profile().error().message(), "profile id must be 32 hex digits");

  // A Microsoft name the offline rules refuse still has its id.
  auto spaced = entry("Mr Steve", "0123abcd456789abcdef0123456789ab", AccountKind::Microsoft);
  EXPECT_TRUE(spaced.profile_id());
  EXPECT_EQ(spaced.profile().error().message(), "profile name contains ' '");
}

}  // namespace
}  // namespace tervane_core::settings
