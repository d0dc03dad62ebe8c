/*
 * Checks how documents are loaded from and saved to JSON files, using a small Note record in
 * temporary folders. The load tests sort bad files into three outcomes: unreadable ones are moved
 * aside and defaults returned, ones with a higher schema are refused, and invalid UTF-8 gives a
 * storage error; the last two stay in place. The save tests check the exact text, the temporary
 * sibling, the order of flushes and what remains after a failure.
 */
#include "tervane_core/storage/persist.hpp"

#include <gtest/gtest.h>

#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FlushStep.
void PrintTo(const FlushStep& step, std::ostream* out) {
  // The step's kind is the index here, so the names must follow the order of the enumerator
  // values.
  static constexpr const char* kinds[] = {"data", "folder", "rename"};
  *out << kinds[step.kind] << " " << step.path;
}
}  // namespace tervane_io

namespace tervane_core::storage {

struct Note {
  std::uint32_t schema = 0;
  std::string title = "untitled";
  std::vector<std::string> tags;
};

tervane_json::Record<Note> json_record(tervane_json::Tag<Note>) {
  using namespace tervane_json;
  // The saved fields follow this order; the expected text in the save test depends on it.
  return Record<Note>("struct Note", DefaultFields | ObjectOnly)
      .field("schema", &Note::schema)
      .field("title", &Note::title)
      .field("tags", &Note::tags, KeepEmpty);
}

namespace {

using tervane_testkit::file_contents;

TEST(Persist, MissingDocumentReadsAsDefaults) {
  tervane_testkit::TempDir dir;
  auto loaded = persist::load<Note>(dir.path() / "note.json", 1);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->document.title, "untitled");
  EXPECT_FALSE(loaded->recovery.set_aside);
  EXPECT_FALSE(loaded->recovery.moved_to);
}

TEST(Persist, UnreadableDocumentIsSetAsideUnderTheNextFreeName) {
  tervane_testkit::TempDir dir;
  const auto file = dir.write("settings.json", "");
  auto first = persist::load<Note>(file, 1);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->recovery.set_aside);
  EXPECT_EQ(first->recovery.moved_to, dir.path() / "settings.json.broken");
  EXPECT_EQ(first->document.title, "untitled");
  EXPECT_FALSE(std::filesystem::exists(file));

  // With .broken taken by the first load and .broken.1 by this file, the two loads below must go
  // on to .broken.2 and .broken.3.
  dir.write("settings.json.broken.1", "older");
  // The first text has a number where title needs a string, the second gives title twice; both
  // count as unreadable although their JSON syntax is valid.
  for (std::string_view broken : {"{\"title\": 3}", "{\"title\": \"a\", \"title\": \"b\"}"}) {
    dir.write("settings.json", broken);
    auto again = persist::load<Note>(file, 1);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->recovery.set_aside);
  }
  EXPECT_EQ(file_contents(dir.path() / "settings.json.broken.2"), "{\"title\": 3}");
  EXPECT_EQ(file_contents(dir.path() / "settings.json.broken.3"), "{\"title\": \"a\", \"title\": \"b\"}");
  EXPECT_EQ(file_contents(dir.path() / "settings.json.broken.1"), "older");
}

TEST(Persist, NewerSchemaIsRefusedAndLeftUntouched) {
  tervane_testkit::TempDir dir;
  const std::string text = "{\"schema\": 2, \"title\": \"future\"}";
  const auto file = dir.write("note.json", text);
  auto loaded = persist::load<Note>(file, 1);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), persist::PersistError::Kind::Newer);
  EXPECT_EQ(loaded.error().message(), "written by a newer launcher (schema 2)");
  EXPECT_EQ(file_contents(file), text);

  // What a newer launcher wrote may not read here at all; it is still its file, not a broken one.
  const std::string unreadable = "{\"title\": [\"a new shape\"], \"schema\": 3}";
  // The schema stands after the title that does not fit, so load has to find the version even
  // where the fields cannot be read. Without a schema, a title of the wrong type gets the file set
  // aside, as in the test above.
  dir.write("note.json", unreadable);
  auto newer = persist::load<Note>(file, 1);
  ASSERT_FALSE(newer);
  EXPECT_EQ(newer.error().message(), "written by a newer launcher (schema 3)");
  EXPECT_EQ(file_contents(file), unreadable);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "note.json.broken"));

  // The supported schema is 1, so both an older 0 and an equal 1 load; only a higher number is
  // refused.
  for (std::string_view fine : {"{\"schema\": 0, \"title\": \"t\"}", "{\"schema\": 1, \"title\": \"t\"}"}) {
    dir.write("note.json", fine);
    auto ok = persist::load<Note>(file, 1);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->document.title, "t");
  }
}

TEST(Persist, InvalidUtf8IsAStorageErrorAndStaysInPlace) {
  tervane_testkit::TempDir dir;
  // The byte 0xFF never occurs in UTF-8. The escape ends at the following backslash, which is not
  // a hex digit.
  const auto file = dir.write("note.json", "{\"title\": \"\xFF\"}");
  auto loaded = persist::load<Note>(file, 1);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), persist::PersistError::Kind::Storage);
  EXPECT_TRUE(loaded.error().message().starts_with("storage failed: "));
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "note.json.broken"));
}

TEST(Persist, SaveCreatesTheFolderAndReplacesTheTargetWhole) {
  tervane_testkit::TempDir dir;
  const auto file = dir.path() / "skins" / "library.json";
  Note note{.schema = 0, .title = "mine", .tags = {"a"}};
  ASSERT_TRUE(persist::save(file, note, 1));
  // save writes the given schema into the caller's note as well, so the 0 set above is now 1.
  EXPECT_EQ(note.schema, 1u);
  EXPECT_EQ(file_contents(file), "{\n  \"schema\": 1,\n  \"title\": \"mine\",\n  \"tags\": [\n    \"a\"\n  ]\n}");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "skins" / "library.json.tmp"));

  auto loaded = persist::load<Note>(file, 1);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->document.tags, std::vector<std::string>{"a"});
}

// What survives a power cut follows from the order of the flushes: the data before the rename,
// the folder after it, and every folder the save had to create in its own parent.
TEST(Persist, SaveFlushesDataRenameAndEveryNewFolderInOrder) {
  using tervane_io::FlushStep;
  tervane_testkit::TempDir dir;
  const auto root = dir.path() / "data";
  const auto file = root / "skins/library.json";
  Note note;
  {
    tervane_io::FlushLog log;
    ASSERT_TRUE(persist::save(file, note, 1));
    // Neither data nor skins exists yet. Flushing the temporary folder covers the new entry data,
    // and flushing data covers skins; then come the three steps for the file itself.
    EXPECT_EQ(log.steps(), (std::vector<FlushStep>{
                               {FlushStep::Folder, dir.path()},
                               {FlushStep::Folder, root},
                               {FlushStep::Data, root / "skins/library.json.tmp"},
                               {FlushStep::Rename, file},
                               {FlushStep::Folder, root / "skins"},
                           }));
  }
  tervane_io::FlushLog again;
  ASSERT_TRUE(persist::save(file, note, 1));
  // Both folders exist now, so the two parent flushes drop out and three steps remain.
  EXPECT_EQ(again.steps(), (std::vector<FlushStep>{
                               {FlushStep::Data, root / "skins/library.json.tmp"},
                               {FlushStep::Rename, file},
                               {FlushStep::Folder, root / "skins"},
                           }));
}

TEST(Persist, FailedWriteLeavesTheOldDocumentWhole) {
  tervane_testkit::TempDir dir;
  const auto file = dir.write("note.json", "{\"title\": \"old\"}");
  // A folder where the temporary sibling should go makes the write fail, whoever runs it.
  std::filesystem::create_directory(dir.path() / "note.json.tmp");
  Note note{.schema = 0, .title = "new", .tags = {}};
  auto saved = persist::save(file, note, 1);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), persist::PersistError::Kind::Storage);
  EXPECT_TRUE(saved.error().message().starts_with("storage failed: "));
  // The write fails before the rename, so the target keeps its old text.
  EXPECT_EQ(file_contents(file), "{\"title\": \"old\"}");
}

TEST(Persist, UnwritableValueIsAnEncodingError) {
  tervane_testkit::TempDir dir;
  Note note{.schema = 0, .title = "bad \xFF text", .tags = {}};
  auto saved = persist::save(dir.path() / "note.json", note, 1);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), persist::PersistError::Kind::Encode);
  EXPECT_TRUE(saved.error().message().starts_with("could not be encoded: "));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "note.json"));
}

}  // namespace
}  // namespace tervane_core::storage
