// The file actions of a game's page through the launcher service: the export form's choices and
// logs leaving the game with the player's names and folders hidden.
#include "tervane_core/game_page/file_actions.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"

namespace tervane_core::game_page {
namespace {

namespace fs = std::filesystem;

// The account's id with dashes, as settings.json stores it. The log test also writes it without
// dashes and expects both spellings to be hidden.
constexpr const char* player_uuid = "069a79f4-44e9-4726-a5be-fca90e38aaf5";

class GamePageFiles : public testing::Test {
 protected:
  // HOME and settings.json are in place before the service opens, so it finds the test's values
  // whenever it reads them.
  void SetUp() override {
    // The home folder is hidden as "~": point it at a folder of the test's own.
    if (const char* home = std::getenv("HOME")) saved_home_ = home;
    ::setenv("HOME", (dir_.path() / "home").c_str(), 1);
    // Lands in the service's root, because options.root below is the same data folder. The log
    // test expects this name and id to come out as <player> and <uuid>.
    dir_.write("data/settings.json", std::string(R"({"schema": 1, "accounts": [{"name": "Notch", "uuid": ")") +
                                         player_uuid + R"("}], "selected_account": "Notch"})");
    launcher_service::LauncherServiceOptions options;
    options.root = dir_.path() / "data";
    options.transport = std::make_shared<tervane_transfer::FileTransport>();
    options.workers = {.workers = 1, .max_blocking_threads = 2};
    auto opened = launcher_service::LauncherService::open(std::move(options));
    // A fatal failure here ends SetUp and GoogleTest skips the test body, so an empty service_ is
    // not dereferenced there.
    ASSERT_TRUE(opened) << opened.error().message();
    service_ = std::move(*opened);
    auto created = service_->instance_library().create_instance("Pack", "1.20.1", instances::Loader::Vanilla, {});
    ASSERT_TRUE(created) << created.error().message();
    id_ = created->id;
  }
  // HOME belongs to the whole process, so later tests would see the temporary path if it stayed. A
  // HOME that was unset is unset again, which is not the same as setting it to an empty text.
  void TearDown() override {
    if (saved_home_) {
      ::setenv("HOME", saved_home_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }

  fs::path game() const { return service_->layout().game(id_); }
  // Takes a path inside the game's folder. The temp dir's write is given paths relative to its own
  // root, so the full path is turned back into a relative one.
  void file(const std::string& inside, const std::string& text) {
    dir_.write(fs::relative(game() / inside, dir_.path()).string(), text);
  }
  // Binary mode keeps the bytes as written, so sizes can be compared. A file that cannot be opened
  // reads as an empty text.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Empty when HOME was not set at the start.
  std::optional<std::string> saved_home_;
  // Declared before service_, so it is destroyed after the fixture has let go of the service that
  // uses the folder.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<launcher_service::LauncherService> service_;
  std::string id_;
};

// A folder that cannot be listed stays among the top entries but gets no key in the folder map,
// and the export form still opens with the others.
TEST_F(GamePageFiles, ExportChoicesLeaveOutAFolderThatCannotBeListed) {
  file("config/a.toml", "x");
  file("mods/a.jar", "jar");
  // Listed at the top, but a name the folder listing refuses to enter.
  file("odd:name/b.txt", "b");
  auto choices = export_choices(*service_, id_);
  ASSERT_TRUE(choices) << choices.error().message();
  EXPECT_EQ(choices->name, "Pack");
  EXPECT_TRUE(std::ranges::any_of(choices->top, [](const FileEntry& e) { return e.name == "odd:name"; }));
  EXPECT_TRUE(choices->folders.contains("config"));
  EXPECT_EQ(choices->folders.at("mods").size(), 1u);
  EXPECT_FALSE(choices->folders.contains("odd:name"));
  EXPECT_EQ(export_choices(*service_, "gone").error().message(), "no instance \"gone\"");
}

TEST_F(GamePageFiles, LogsLeaveTheGameWithNamesAndFoldersHidden) {
  // The same id as player_uuid with its four dashes taken out.
  const std::string compact = "069a79f444e94726a5befca90e38aaf5";
  const std::string line = "Notch " + std::string(player_uuid) + " " + compact + " " +
                           (dir_.path() / "data" / "meta").string() + " " + (dir_.path() / "home" / "x").string() +
                           " " + (game() / "mods").string() + "\n";
  // Both spellings of the id become one mark. The game's path must shrink to <game>/mods as a
  // whole, while the other launcher path keeps its /meta tail.
  const std::string expected = "<player> <uuid> <uuid> <launcher>/meta ~/x <game>/mods\n";

  // A missing latest log is refused before anything is written.
  const fs::path latest = dir_.path() / "out" / "latest.log";
  // The folder has to exist for the emptiness check below, since fs::is_empty throws on a missing
  // path.
  fs::create_directories(latest.parent_path());
  auto missing = export_game_log(*service_, id_, GameLogSource::latest(), latest);
  ASSERT_FALSE(missing);
  // Naming no log asks for the latest one, as the successful call near the end shows.
  auto older = export_log(*service_, id_, std::nullopt, dir_.path() / "out" / "latest.txt");
  ASSERT_FALSE(older);
  EXPECT_EQ(older.error().message(), "there is no log yet");
  // Covers both refusals at once: neither may leave an empty or partial file behind.
  EXPECT_TRUE(fs::is_empty(latest.parent_path()));

  file("logs/latest.log", line);
  auto written = export_game_log(*service_, id_, GameLogSource::latest(), latest);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(read(latest), expected);
  // The answer counts the bytes written after hiding, here 55, not the length of the longer source
  // line.
  EXPECT_EQ(*written, static_cast<std::int64_t>(expected.size()));

  // A live log is passed in as text by the caller, and it must go through the same hiding as a log
  // file.
  auto live = export_game_log(*service_, id_, GameLogSource::live(), dir_.path() / "out" / "live.log", line);
  ASSERT_TRUE(live) << live.error().message();
  EXPECT_EQ(read(dir_.path() / "out" / "live.log"), expected);

  ASSERT_TRUE(export_log(*service_, id_, std::nullopt, dir_.path() / "out" / "latest.txt"));
  EXPECT_EQ(read(dir_.path() / "out" / "latest.txt"), expected);

  // The first half of the answer is the log text itself, so what is analysed on the page is hidden
  // like an exported file.
  auto analysed = game_page::analyze_game_log(*service_, id_, line, false);
  ASSERT_TRUE(analysed) << analysed.error().message();
  EXPECT_EQ(analysed->first, expected);
}

}  // namespace
}  // namespace tervane_core::game_page
