#include "tervane_core/diagnostics/bundle.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_archive/zip.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::diagnostics::bundle {
namespace {

namespace fs = std::filesystem;

settings::AccountEntry account(const std::string& name, const std::optional<std::string>& uuid = {},
                               settings::AccountKind kind = settings::AccountKind::Offline) {
  settings::AccountEntry entry;
  entry.name = name;
  entry.uuid = uuid;
  entry.kind = kind;
  return entry;
}

EnvironmentLookup home_at(const std::string& home) {
  return [home](const char* name) -> std::optional<std::string> {
    if (std::string_view(name) == "HOME") return home;
    return std::nullopt;
  };
}

TEST(Redactor, HiddenTextsAreTrimmedUniqueAndLongestFirst) {
  Redactor r;
  r.hide(" S ", "<player>");
  r.hide(" Al ", "<player>");
  r.hide("Al", "<other>");
  r.hide("Alexander", "<player>");
  EXPECT_EQ(r.pairs(), (std::vector<HiddenText>{{"Alexander", "<player>"}, {"Al", "<player>"}}));
  EXPECT_EQ(r.apply("Alexander met Al and al"), "<player> met <player> and al");
  // Placeholders are not protected: a shorter text inside one is replaced too.
  r.hide("la", "<x>");
  EXPECT_EQ(r.apply("player"), "p<x>yer");
}

TEST(Redactor, RealLogLinesLoseNamesIdsPathsAndTokens) {
  settings::LauncherSettings settings;
  settings.accounts = {account("Notch", "069a79f444e94726a5befca90e38aaf5", settings::AccountKind::Microsoft),
                       account("Notch"), account("Broken", "not-an-id"), account("x")};
  const auto redactor = export_redactor(settings, "/home/alex/.local/share/Tervanex", home_at("/home/alex"));
  const std::string log =
      "[12:00:01] [Render thread/INFO]: Setting user: Notch\n"
      "[12:00:01] [Render thread/INFO]: (Session ID is token:eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl:"
      "069a79f444e94726a5befca90e38aaf5)\n"
      "[12:00:02] [main/INFO]: UUID of player Notch is 069a79f4-44e9-4726-a5be-fca90e38aaf5\n"
      "[12:00:02] [main/INFO]: Loading /home/alex/.local/share/Tervanex/logs/latest.log\n"
      "[12:00:03] [main/WARN]: Found /home/alex/Desktop/mods.zip and C:\\\\home\\\\alex\\\\x\n"
      "java -Xmx2G net.minecraft.client.main.Main --username Notch --accessToken 0123456789abcdefXYZ --version 1.20.1\n"
      "{\"accessToken\":\"secretsecretsecret\",\"user\":\"Broken\"}\n"
      "UUID 069A79F444E94726A5BEFCA90E38AAF5 and x\n";
  const std::string out = redactor.apply(log);
  EXPECT_EQ(out,
            "[12:00:01] [Render thread/INFO]: Setting user: <player>\n"
            "[12:00:01] [Render thread/INFO]: (Session ID is token:<token>:<uuid>)\n"
            "[12:00:02] [main/INFO]: UUID of player <player> is <uuid>\n"
            "[12:00:02] [main/INFO]: Loading <launcher>/logs/latest.log\n"
            "[12:00:03] [main/WARN]: Found ~/Desktop/mods.zip and C:~\\\\x\n"
            "java -Xmx2G net.minecraft.client.main.Main --username <player> --accessToken <token> --version 1.20.1\n"
            "{\"accessToken\":\"<token>\",\"user\":\"<player>\"}\n"
            "UUID <uuid> and x\n");
  for (const std::string secret : {"Notch", "069a79f4", "eyJhbGci", "0123456789abcdef", "secretsecret", "/home/alex"}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
  }
}

TEST(Redactor, IdsInAnyCaseAndTheXboxAndClientIdsOfLaunchLinesAreHidden) {
  settings::LauncherSettings settings;
  settings.accounts = {account("Notch", "069a79f444e94726a5befca90e38aaf5", settings::AccountKind::Microsoft)};
  const auto redactor = export_redactor(settings, "/data", home_at("/home/alex"));
  struct Case {
    std::string line;
    std::string redacted;
  };
  // The shapes of real logs: the game's own lines, a launch command line, a mod loader's list of
  // its arguments (which masks the token itself) and a launcher's JSON.
  const std::vector<Case> cases = {
      {"UUID of player Notch is 069A79F4-44E9-4726-A5BE-FCA90E38AAF5", "UUID of player <player> is <uuid>"},
      {"uuid=069A79F444E94726a5befca90e38aaf5!", "uuid=<uuid>!"},
      {"--uuid 069a79f444e94726a5befca90e38aaf5 --clientId MTIzNDU2Nzg5MGFiY2RlZg== --xuid 2535416123456789 "
       "--userType msa",
       "--uuid <uuid> --clientId <client-id> --xuid <xuid> --userType msa"},
      {"Launching target 'forgeclient' with arguments [--version, 1.20.1, --uuid, 069A79F444E94726A5BEFCA90E38AAF5, "
       "--accessToken, \u2744\u2744\u2744\u2744, --clientId, MTIzNDU2Nzg5MA, --xuid, 2535416123456789, --userType, "
       "msa]",
       "Launching target 'forgeclient' with arguments [--version, 1.20.1, --uuid, <uuid>, --accessToken, "
       "\u2744\u2744\u2744\u2744, --clientId, <client-id>, --xuid, <xuid>, --userType, msa]"},
      {R"(["--xuid","2535416123456789","--clientId","MTIz"])", R"(["--xuid","<xuid>","--clientId","<client-id>"])"},
      {"--xuid=2535416123456789", "--xuid=<xuid>"},
      // No value, or an option that only begins like one, stays.
      {"[--xuid, , --clientId, , --userType, msa]", "[--xuid, , --clientId, , --userType, msa]"},
      {"--xuid --clientId", "--xuid --clientId"},
      {"--xuidx 1", "--xuidx 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(redactor.apply(c.line), c.redacted) << c.line;
}

TEST(Redactor, TokensAreMaskedWholeUpToTheirDelimiter) {
  // Shapes seen in sign-in traffic: a Microsoft refresh token (with '!', '*' and '$'), the same
  // percent-encoded in a form body, a Microsoft access ticket (base64 with '+', '/', '='), a
  // percent-encoded one in a query, an authlib-injector token (hex) and a game access token.
  const std::string refresh = "M.C507_BAY.0.U.-CqS9!bN4Ycc*Zt0mUu5b$WIn!c6eK6Ts*Rx7k2$$";
  const std::string refresh_encoded = "M.C507_BAY.0.U.-CqS9%21bN4Ycc%2AZt0mUu5b%24WIn%21c6eK6Ts";
  const std::string ticket = "EwA4A+l3BAAUWm1xSeJRIJK6txKjBez4ZF/tv6UAAU8jkr+q/9x==";
  const std::string ticket_encoded = "ab%2FEwA4A%2Bl3BAAUWm1xSeJR%2FIJK6%3D%3D";
  const std::string hex = "a6c7e1e5c3a64b1b8e4b4f0f7c9a5d2e";
  struct Case {
    std::string before;
    std::string value;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"{\"refresh_token\":\"", refresh, "\",\"expires_in\":86400}"},
      {"{'refreshToken': '", refresh, "'}"},
      {"client_id=00000000402b5328&refresh_token=", refresh_encoded, "&grant_type=refresh_token"},
      {"POST /token?refresh_token=", refresh, ";"},
      {"Authorization: Bearer ", ticket, "\n"},
      {"GET /profile?accessToken=", ticket_encoded, "&v=1"},
      {"GET /profile?access_token=", ticket_encoded, ""},
      {"Cookie: accessToken=", refresh, "; Path=/"},
      {"--username <player> --accessToken ", hex, " --version 1.20.1"},
      {"{\"clientToken\":\"", hex, "\"}"},
  };
  const Redactor redactor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + c.value);
    EXPECT_EQ(redactor.apply(c.before + c.value + c.after), c.before + "<token>" + c.after);
  }
  // Words after a key are no token, and a value masked once stays masked.
  EXPECT_EQ(redactor.apply("no accessToken yet"), "no accessToken yet");
  EXPECT_EQ(redactor.apply("--accessToken <token> --version"), "--accessToken <token> --version");
}

TEST(Redactor, SecretsOfEveryShapeSignInAndContentTrafficCarryAreMasked) {
  // An OpenID token and a client secret of a sign-in answer or form, a password of a third-party
  // account, the CurseForge key's header, cookies, and JSON values that hold an escaped quote or
  // a blank (the whole string goes, not only its first word).
  const std::string opaque = "0.ARoAv4j5cvGGr0GRqy180BHbR5nZ2YIx";
  const std::string curseforge = "$2a$10$bL4bIL5pUWqfcO7KQtnMReakwtfHbNKh6v1uTpKlzhwoueEJQnPnm";
  struct Case {
    std::string line;
    std::string redacted;
  };
  const std::vector<Case> cases = {
      {R"({"id_token":")" + opaque + R"(","token_type":"Bearer"})", R"({"id_token":"<token>","token_type":"Bearer"})"},
      {"grant_type=authorization_code&id_token=" + opaque + "&x=1",
       "grant_type=authorization_code&id_token=<token>&x=1"},
      {"client_id=abc&client_secret=Qx8Q~aBcD.eFgH_iJkL-mNoPq&grant_type=client_credentials",
       "client_id=abc&client_secret=<token>&grant_type=client_credentials"},
      {R"({"username":"steve@example.com","password":"correct horse \"battery\" staple","requestUser":true})",
       R"({"username":"steve@example.com","password":"<token>","requestUser":true})"},
      {R"({'password': 'two words'})", R"({'password': '<token>'})"},
      {"username=steve&password=hunter2&remember=1", "username=steve&password=<token>&remember=1"},
      {"x-api-key: " + curseforge + "\n", "x-api-key: <token>\n"},
      {"X-Api-Key=" + curseforge, "X-Api-Key=<token>"},
      {R"({"x-api-key":")" + curseforge + R"("})", R"({"x-api-key":"<token>"})"},
      {"Cookie: theme=dark; session=8f14e45fceea167a5a36dedd4bea2543; __cf_bm=Zx.9q-1_ab",
       "Cookie: theme=dark; session=<token>; __cf_bm=<token>"},
      {"set-cookie: sid=s%3AkE2x9Yt7Qw.AbCdEf; Path=/; HttpOnly", "set-cookie: sid=<token>; Path=/; HttpOnly"},
      {R"({"Cookie":"session=8f14e45fceea167a5a36dedd4bea2543; theme=dark","Accept":"*/*"})",
       R"({"Cookie":"session=<token>; theme=dark","Accept":"*/*"})"},
      {R"({"set-cookie": "sid=s%3AkE2x9Yt7Qw.AbCdEf"})", R"({"set-cookie": "sid=<token>"})"},
      // The header's line ends where it did before its values were masked.
      {"Cookie: session=8f14e45fceea167a5a36dedd4bea2543\nlevel=0123456789abcdef",
       "Cookie: session=<token>\nlevel=0123456789abcdef"},
      {R"({"accessToken":"a6c7e1e5\"c3a64b1b8e4b"})", R"({"accessToken":"<token>"})"},
      {R"({"refresh_token": "M.C507_BAY.0.U -CqS9!bN4Ycc"})", R"({"refresh_token": "<token>"})"},
  };
  const Redactor redactor;
  for (const Case& c : cases) EXPECT_EQ(redactor.apply(c.line), c.redacted) << c.line;
  // The words in prose stay.
  for (const std::string_view prose : {"wrong password for this account", "Cookie jar", "passwordless sign-in"}) {
    EXPECT_EQ(redactor.apply(prose), prose);
  }
}

TEST(Redactor, APlayerNameInsideACredentialOrItsKeyLeavesNothingInTheClear) {
  // Names are the player's choice: one may be part of the word that marks a credential, or turn
  // up inside a token's characters; neither may keep the credential from being masked.
  struct Case {
    std::string name;
    std::string line;
    std::string secret;
  };
  const std::vector<Case> cases = {
      {"Tok", "--username Tok --accessToken 0123456789abcdef0123 --version 1.20.1", "0123456789abcdef"},
      {"fresh", R"({"refresh_token":"M.C507_BAY.0.U.-CqS9!bN4Ycc*Zt0mUu5b$WIn"})", "CqS9!bN4Ycc"},
      {"Bear", "Authorization: Bearer EwA4A+l3BAAUWm1xSeJRIJK6txKjBez4ZF/tv6UAAU8jkr", "EwA4A+l3BAAUWm1x"},
      {"Session", "(Session ID is token:a6c7e1e5c3a64b1b8e4b4f0f7c9a5d2e:0123)", "a6c7e1e5c3a64b1b"},
      {"xu", "--xuid 2535416123456789 --userType msa", "2535416123456789"},
      {"Jo", "signed in with eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJKoHnJoDoeQ3Jvd24ifQ.c2lnbmF0dXJlSm9l", "eyJzdWIiOiJKoHn"},
  };
  for (const Case& c : cases) {
    settings::LauncherSettings settings;
    settings.accounts = {account(c.name)};
    const std::string out = export_redactor(settings, "/data", home_at("/home/alex")).apply(c.line);
    EXPECT_EQ(out.find(c.secret), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(out.find(c.name), std::string::npos) << c.name << ": " << out;
  }
}

TEST(Redactor, EscapedPathsInJsonAreHidden) {
  Redactor r;
  r.hide_path("/data/root", "<launcher>");
  EXPECT_EQ(r.apply(R"({"dir": "\\data\\root\\x"})"), R"({"dir": "<launcher>\\x"})");
}

TEST(Redactor, AFolderWithATrailingSlashIsHiddenAsTheFolderItNames) {
  settings::LauncherSettings settings;
  const auto redactor = export_redactor(settings, "/srv/data/", home_at("/home/alex/"));
  EXPECT_EQ(redactor.apply("user.home: /home/alex\n{\"home\":\"/home/alex\",\"root\":\"/srv/data\"}\n/home/alex/x"),
            "user.home: ~\n{\"home\":\"~\",\"root\":\"<launcher>\"}\n~/x");
  // A root keeps its separator: "C:" alone is no folder of the player's.
  Redactor r;
  r.hide_path("C:\\", "~");
  EXPECT_EQ(r.apply("C: and C:\\x"), "C: and ~x");
}

TEST(Bundle, FactEntriesFollowTheirLineForms) {
  BundleFacts facts;
  facts.settings.accounts = {account("Steve")};
  facts.settings.default_max_memory_mb = 4096;
  facts.settings.launch.window_width = 854;
  facts.settings.launch.jvm_arguments = {"-XX:+UseG1GC"};
  facts.settings.launch.wrapper = "prime-run";
  java::JavaRuntime runtime;
  runtime.version = "17.0.9";
  runtime.home = "/jvm/17";
  facts.java = {{runtime, true}};
  instances::InstanceRecord record;
  record.id = "pack";
  record.game_version = "1.20.1";
  record.loader = instances::Loader::Fabric;
  record.loader_version = "0.15.0";
  record.play_seconds = 42;
  facts.records = {record};
  activity::FinishedTask task;
  task.category = activity::TaskCategory::Install;
  task.label = activity::TaskLabel::text("Install pack");
  task.outcome = activity::TaskOutcome::failed("disk \"full\"");
  facts.finished = {task};
  const auto entries = fact_entries(facts);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_TRUE(entries[0].text.ends_with("instances: 1\naccounts: 1\n"));
  EXPECT_TRUE(entries[1].text.starts_with("memory: min None MB, max Some(4096) MB\npreferences: Preferences { "));
  EXPECT_NE(
      entries[1].text.find("\nlaunch defaults: window Some(854)xNone, fullscreen None, 1 JVM arguments, 0 game "
                           "arguments, 0 environment variables, pre-launch false, wrapper true, post-exit false\n"),
      std::string::npos);
  EXPECT_NE(entries[1].text.find("mirrors: 0 (source preference: OfficialFirst)"), std::string::npos);
  EXPECT_EQ(entries[2].text, "Java 17.0.9 unknown vendor unknown arch (turned off) — /jvm/17\n");
  EXPECT_EQ(entries[3].text, "pack · 1.20.1 · Fabric 0.15.0 · installed: false · played 42 s\n");
  EXPECT_EQ(entries[4].text, "Install pack · Install · Failed(\"disk \\\"full\\\"\")\n");
}

TEST(Bundle, TheZipIsWrittenThroughItsPartFile) {
  tervane_testkit::TempDir dir;
  const auto destination = dir.path() / "report.zip";
  const std::vector<BundleEntry> entries{{"about.txt", "Tervanex"}, {"logs/pack-latest.log", "line\n"}};
  ASSERT_TRUE(write_bundle(destination, entries));
  EXPECT_FALSE(fs::exists(dir.path() / "report.zip.part"));
  auto reader = tervane_archive::zip::Reader::open(destination);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->count(), 2u);
  EXPECT_EQ(*reader->read_prefix(*reader->find("logs/pack-latest.log"), 100), "line\n");

  const auto nowhere = dir.path() / "missing" / "report.zip";
  EXPECT_FALSE(write_bundle(nowhere, entries));
  EXPECT_FALSE(write_text(dir.path() / "missing" / "a.txt", "x"));
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  ASSERT_TRUE(write_text(dir.path() / "latest.txt", "hello"));
  EXPECT_FALSE(fs::exists(dir.path() / "latest.txt.part"));
  std::ifstream in(dir.path() / "latest.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "hello");
}

// A link left at the name the part file once had, of either kind, is left alone and the file it
// leads to keeps its bytes.
TEST(Bundle, ALinkLeftAtThePartNameIsNotWrittenThrough) {
  for (const bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    tervane_testkit::TempDir dir;
    const auto outside = dir.write("outside.txt", "keep");
    const auto part = dir.path() / "latest.txt.part";
    if (symbolic) {
      fs::create_symlink(outside, part);
    } else {
      fs::create_hard_link(outside, part);
    }
    ASSERT_TRUE(write_text(dir.path() / "latest.txt", "hello"));
    EXPECT_EQ(tervane_testkit::file_contents(outside), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "latest.txt")));
    EXPECT_EQ(tervane_testkit::file_contents(dir.path() / "latest.txt"), "hello");
    EXPECT_TRUE(fs::exists(fs::symlink_status(part)));
  }
}

// The player picks the folder: a file or a link at the name an export once used stands for
// another export to the same file under way, or a planted link. Neither is truncated, written
// through or removed, and a failed export leaves nothing new beside its destination.
TEST(Bundle, AnExportTouchesNothingBesideItsDestination) {
  const std::vector<BundleEntry> entries{{"about.txt", "Tervanex"}};
  struct Case {
    const char* name;
    const char* destination;
    const char* old_part;
    std::function<std::expected<void, instances::IoError>(const fs::path&)> write;
  };
  const std::vector<Case> cases = {
      {"bundle", "report.zip", "report.zip.part", [&](const fs::path& to) { return write_bundle(to, entries); }},
      {"text", "latest.txt", "latest.txt.part", [](const fs::path& to) { return write_text(to, "hello"); }},
  };
  for (const auto& c : cases) {
    for (const bool link : {false, true}) {
      for (const bool folder_in_the_way : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (link ? ", link" : ", file") +
                     (folder_in_the_way ? ", failed" : ", finished"));
        tervane_testkit::TempDir dir;
        dir.write("outside/precious", "someone's file");
        const auto out = dir.path() / "out";
        if (link) {
          fs::create_directories(out);
          fs::create_symlink(dir.path() / "outside" / "precious", out / c.old_part);
        } else {
          dir.write("out/" + std::string(c.old_part), "another export under way");
        }
        if (folder_in_the_way) dir.write("out/" + std::string(c.destination) + "/kept", "the player's file");
        const auto before = tervane_testkit::disk_snapshot(out);
        EXPECT_EQ(c.write(out / c.destination).has_value(), !folder_in_the_way);
        auto after = tervane_testkit::disk_snapshot(out);
        if (!folder_in_the_way) {
          EXPECT_EQ(after.erase(c.destination), 1u);
        }
        EXPECT_EQ(after, before);
        EXPECT_EQ(tervane_testkit::file_contents(dir.path() / "outside" / "precious"), "someone's file");
      }
    }
  }
}

}  // namespace
}  // namespace tervane_core::diagnostics::bundle
