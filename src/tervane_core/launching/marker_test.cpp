/*
 * Checks the session marker against a real temporary folder, from its placing and removal to the
 * settling of leftovers at the next start. The first tests drive `SessionMarker::place` and look
 * at the bytes, the flush order and what the temporary name held before. The later ones plant
 * files by hand with `put`, run `settle_sessions`, and compare the notes, the game's history and
 * the files left on disk. Tests that expect a history entry need an instance store with the game
 * created first, because the history lives under the same root.
 */
#include "tervane_core/launching/marker.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::launching {
namespace {

namespace fs = std::filesystem;
using instances::SessionEvent;
using instances::SessionOutcome;
using storage::RecoveryNote;

// The data root is a folder inside the temporary directory that the fixture itself never creates.
// Tests can therefore tell whether the code under test made it.
class MarkerTest : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "data"; }
  storage::Layout layout() const { return storage::Layout(root()); }
  // Writes the text straight to its final name without `place`, so a test can plant content that
  // `place` would not write, such as a newer schema or an empty object.
  void put(const std::string& name, const std::string& text) const {
    fs::create_directories(layout().sessions());
    std::ofstream(layout().sessions() / name) << text;
  }

  tervane_testkit::TempDir dir_;
};

TEST_F(MarkerTest, PlacesCompactMarkerAndRemovesItWhenDropped) {
  {
    auto marker = SessionMarker::place(layout(), "My-pack-2", 1700000000);
    ASSERT_TRUE(marker) << marker.error().message();
    EXPECT_EQ(marker->path(), layout().sessions() / "My-pack-2.json");
    EXPECT_EQ(tervane_testkit::file_contents(marker->path()),
              R"({"schema":1,"instance_id":"My-pack-2","started":1700000000})");
    EXPECT_FALSE(fs::exists(layout().sessions() / "My-pack-2.json.tmp"));
    // Moving must hand over the duty to remove the file. The check after it would fail if the move
    // itself removed the marker, and the one after the block if nobody did.
    SessionMarker moved = std::move(*marker);
    EXPECT_TRUE(fs::exists(moved.path()));
  }
  EXPECT_FALSE(fs::exists(layout().sessions() / "My-pack-2.json"));
}

// The marker must outlive a power cut during the game, or the session is never settled: its
// bytes reach the disk before its name, and its folder after.
TEST_F(MarkerTest, AMarkerIsOnDiskBeforeTheGameStarts) {
  // Made before the log starts, so creating the folder cannot add steps to the three expected
  // below.
  fs::create_directories(layout().sessions());
  tervane_io::FlushLog log;
  auto marker = SessionMarker::place(layout(), "pack", 1700000000);
  ASSERT_TRUE(marker) << marker.error().message();
  const fs::path sessions = layout().sessions();
  EXPECT_EQ(log.steps(), (std::vector<tervane_io::FlushStep>{{tervane_io::FlushStep::Data, sessions / "pack.json.tmp"},
                                                             {tervane_io::FlushStep::Rename, sessions / "pack.json"},
                                                             {tervane_io::FlushStep::Folder, sessions}}));
}

// Something left at the temporary's fixed name is replaced, never written through: a link must
// not carry the marker's bytes elsewhere, and a FIFO (here with a reader, so the old open did not
// wait) must not become the marker.
TEST_F(MarkerTest, PlacingReplacesALinkOrFifoLeftAtTheTemporary) {
  const fs::path outside = dir_.write("outside.txt", "keep me");
  // The symbolic link goes first and the FIFO second, both at the same temporary name, so each
  // pass has to leave that name free for the next.
  for (const bool fifo : {false, true}) {
    fs::create_directories(layout().sessions());
    const fs::path temporary = layout().sessions() / "a.json.tmp";
    int reader = -1;
    if (fifo) {
      ASSERT_EQ(::mkfifo(temporary.c_str(), 0600), 0);
      // Opening a FIFO for reading normally waits for a writer; O_NONBLOCK makes the open return
      // at once.
      reader = ::open(temporary.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
    } else {
      fs::create_symlink(outside, temporary);
    }
    {
      auto marker = SessionMarker::place(layout(), "a", 7);
      ASSERT_TRUE(marker) << marker.error().message();
      // `symlink_status` does not follow links. With plain `status`, a link renamed into place
      // would pass as the regular file it points to.
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(marker->path()))) << fifo;
      EXPECT_EQ(tervane_testkit::file_contents(marker->path()), R"({"schema":1,"instance_id":"a","started":7})");
    }
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(tervane_testkit::file_contents(outside), "keep me");
    fs::remove(temporary);
  }
}

TEST_F(MarkerTest, RefusesIdsThatAreNotPlainNames) {
  for (const char* id : {"", "a b", "a_b", "a.b", "a/b", "..", "../x"}) {
    auto marker = SessionMarker::place(layout(), id, 1);
    ASSERT_FALSE(marker) << id;
    EXPECT_EQ(marker.error().message(), "instance id is not a plain name");
  }
  // The root was never made, so its absence shows that none of the refused ids got as far as
  // creating a folder.
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(MarkerTest, SettlesLeftoversInPathOrder) {
  auto store = instances::InstanceStore::open(root());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->create_as("a", {.name = "A", .game_version = "1"}, {}, true, 1));
  ASSERT_TRUE(store->create_as("b", {.name = "B", .game_version = "1"}, {}, true, 1));
  // The planted files cover the accepted shapes and the refused ones: the array form, an object
  // with its keys out of order and one unknown key, a marker for a game the store does not have,
  // an object without values, and schema 2.
  put("b.json", R"([1,"b",200])");
  put("a.json", R"({"instance_id":"a","started":100,"schema":1,"extra":true})");
  put("gone.json", R"({"schema":1,"instance_id":"gone","started":300})");
  put("empty.json", "{}");
  put("newer.json", R"({"schema":2,"instance_id":"a","started":5})");
  put("notes.txt", "not a marker");

  const std::vector<RecoveryNote> notes = settle_sessions(layout(), *store);
  // Six files give five notes, because `notes.txt` lacks the `.json` ending. Path order makes them
  // a, b, empty, gone, newer, which the indexes below rely on.
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].kind, RecoveryNote::Kind::SessionInterrupted);
  EXPECT_EQ(notes[0].instance_id, "a");
  EXPECT_EQ(notes[0].started, 100u);
  EXPECT_EQ(notes[1].instance_id, "b");
  EXPECT_EQ(notes[2].kind, RecoveryNote::Kind::SessionMarkerUnusable);
  EXPECT_EQ(notes[2].path, layout().sessions() / "empty.json");
  EXPECT_EQ(notes[2].reason, "session marker could not be read");
  EXPECT_EQ(notes[3].kind, RecoveryNote::Kind::SessionInterrupted);  // a deleted game still gets its note
  EXPECT_EQ(notes[3].instance_id, "gone");
  EXPECT_EQ(notes[4].kind, RecoveryNote::Kind::SessionMarkerUnusable);
  EXPECT_EQ(notes[0].debug(), R"(SessionInterrupted { instance_id: "a", started: 100 })");

  const auto a = instances::HistoryLog::for_instance(root(), "a").sessions();
  ASSERT_TRUE(a);
  // The entry carries the marker's own start time, 100, and not the time of settling.
  EXPECT_EQ(*a, (std::vector<SessionEvent>{{100, 0, std::nullopt, SessionOutcome::Interrupted}}));
  EXPECT_EQ(instances::HistoryLog::for_instance(root(), "b").sessions()->size(), 1u);
  EXPECT_FALSE(fs::exists(layout().sessions() / "a.json"));
  EXPECT_FALSE(fs::exists(layout().sessions() / "gone.json"));
  EXPECT_TRUE(fs::exists(layout().sessions() / "empty.json"));
  EXPECT_TRUE(fs::exists(layout().sessions() / "newer.json"));
  EXPECT_TRUE(fs::exists(layout().sessions() / "notes.txt"));
}

TEST_F(MarkerTest, KeepsMarkerWhenTheHistoryCannotBeWritten) {
  auto store = instances::InstanceStore::open(root());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->create_as("a", {.name = "A", .game_version = "1"}, {}, true, 1));
  // A folder at the history file's path cannot be opened for writing, so the append fails whatever
  // permissions the test runs with.
  fs::create_directories(root() / "profiles/a/history.jsonl");
  put("a.json", R"({"schema":1,"instance_id":"a","started":100})");
  const auto notes = settle_sessions(layout(), *store);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, RecoveryNote::Kind::SessionInterrupted);
  // The note is given although the append failed, but the marker has to stay, or the session would
  // be lost from the history for good.
  EXPECT_TRUE(fs::exists(layout().sessions() / "a.json"));
}

// What cannot be a marker of ours is unusable and stays: a FIFO (read without waiting for a
// writer), a folder, and a marker far too large, however well it parses.
TEST_F(MarkerTest, FifoFolderOrOversizedMarkerIsUnusableWithoutBlocking) {
  auto store = instances::InstanceStore::open(root());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->create_as("a", {.name = "A", .game_version = "1"}, {}, true, 1));
  // JSON allows trailing spaces, so this text still parses to a valid marker for an existing game.
  // Only the 65536 bytes of padding can make it unusable.
  put("a.json", R"({"schema":1,"instance_id":"a","started":100})" + std::string(64 * 1024, ' '));
  const fs::path fifo = layout().sessions() / "b.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(layout().sessions() / "c.json");

  std::vector<RecoveryNote> notes;
  EXPECT_TRUE(tervane_testkit::returns_without_a_writer(fifo, [&] { notes = settle_sessions(layout(), *store); }));
  const std::vector<std::string> names = {"a.json", "b.json", "c.json"};
  ASSERT_EQ(notes.size(), names.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const fs::path path = layout().sessions() / names[i];
    EXPECT_EQ(notes[i].kind, RecoveryNote::Kind::SessionMarkerUnusable) << path;
    EXPECT_EQ(notes[i].path, path);
    EXPECT_EQ(notes[i].reason, "session marker could not be read") << path;
    EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
  }
  const auto a = instances::HistoryLog::for_instance(root(), "a").sessions();
  ASSERT_TRUE(a);
  // The oversized marker names this game, so an entry here would mean that its content had been
  // accepted after all.
  EXPECT_TRUE(a->empty());
}

TEST_F(MarkerTest, NoFolderNoNotes) {
  auto store = instances::InstanceStore::open(root());
  ASSERT_TRUE(store);
  EXPECT_TRUE(settle_sessions(layout(), *store).empty());
}

}  // namespace
}  // namespace tervane_core::launching
