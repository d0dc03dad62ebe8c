/*
 * Checks the options document on plain strings first, then the file operations on a real
 * `options.txt` in a temporary folder. The string tests go through `parse`, `set`, `text` and
 * `values` and compare exact bytes or typed values. The file tests tell `publish` which text to
 * expect on disk, then look at the outcome, the file and what else lies in the folder. Random
 * sources handed to `publish` fix the temporary's name, fail, or change the file halfway through a
 * write.
 */
#include "tervane_core/game_settings/document.hpp"

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/leftovers.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/kill_at_rename.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/format.hpp"

namespace tervane_core::game_settings {
namespace {

const std::string kMark = "\xEF\xBB\xBF";

std::string parsed_text(std::string_view text) { return Document::parse(text).value().text(); }

std::string set_text(std::string_view text, std::string_view key, std::string_view value) {
  auto document = Document::parse(text).value();
  document.set(key, value);
  return document.text();
}

using tervane_testkit::file_contents;

TEST(Document, parses_and_gives_back_every_accepted_text_byte_for_byte) {
  for (std::string text :
       {std::string(), std::string("a:1"), std::string("a:1\r\nb:2\r\n"),
        std::string("a:1\nb:2\r\n\n\r\nnot an option\rx\n"), kMark + "fov:0.5\n", std::string(" padded : 1 \n:\n")}) {
    EXPECT_EQ(parsed_text(text), text);
  }
  // A lone "\r" ends no line, so "b\rc" stays one line. One "\r\n" anywhere is enough to make it
  // the newline for appended lines, even though the last line here ends in "\n".
  auto document = Document::parse("a:1\r\nb\rc\n").value();
  ASSERT_EQ(document.lines().size(), 2u);
  EXPECT_EQ(document.lines()[1], (Document::Line{"b\rc", "\n"}));
  EXPECT_EQ(document.newline(), "\r\n");
}

// Texts made of the pieces that matter to the line grammar, in many orders.
TEST(Document, round_trips_and_set_changes_only_the_lines_of_its_key_for_generated_texts) {
  // "\r" and "\n" are also separate pieces, so a "\r\n" can arise by chance from two neighbours.
  const std::string pieces[] = {"fov", ":", "0.5", "\r", "\n", "\r\n", kMark, " ", "gamma", "é"};
  // The fixed seed makes a failing round repeatable.
  SeededRandom random(42);
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const auto length = random.next_u64().value() % 24;
    for (std::uint64_t i = 0; i < length; ++i) text += pieces[random.next_u64().value() % std::size(pieces)];
    auto document = Document::parse(text).value();
    ASSERT_EQ(document.text(), text);

    // A copy, because `set` changes the document's own lines; `after` below can be a reference.
    const auto before = document.lines();
    document.set("fov", "1");
    const auto& after = document.lines();
    // `set` removes no line and appends only at the end, so index i means the same line before and
    // after.
    ASSERT_GE(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      // Only the end is compared because a rewritten line may keep one leading byte-order mark.
      if (before[i].text != after[i].text) {
        EXPECT_TRUE(after[i].text.ends_with("fov:1")) << text;
      }
      // An ending may change only on an unended last line: "gamma" becomes "gamma\n" when
      // "fov:1\n" is appended after it.
      EXPECT_TRUE(after[i].ending == before[i].ending || (i + 1 == before.size() && before[i].ending.empty())) << text;
    }
    EXPECT_EQ(Document::parse(document.text()).value().text(), document.text());
  }
}

TEST(Document, refuses_a_nul_byte_and_oversized_text) {
  // The explicit length keeps the NUL in the string; without it the text would stop at "a:1" and
  // be accepted.
  EXPECT_EQ(Document::parse(std::string("a:1\0", 4)).error().message(), "invalid options.txt");
  EXPECT_EQ(Document::parse(std::string(max_options_bytes + 1, 'a')).error().message(), "invalid options.txt");
  EXPECT_TRUE(Document::parse(std::string(max_options_bytes, 'a')));
}

TEST(Document, set_rewrites_every_line_of_the_key_and_appends_with_the_file_newline) {
  // The unended "b:2" gets a newline first; otherwise the new line would run into it as "b:2c:3".
  EXPECT_EQ(set_text("a:1\nb:2", "c", "3"), "a:1\nb:2\nc:3\n");
  EXPECT_EQ(set_text("a:1\r\nb:2", "c", "3"), "a:1\r\nb:2\r\nc:3\r\n");
  EXPECT_EQ(set_text("", "fov", "0.5"), "fov:0.5\n");
  EXPECT_EQ(set_text(kMark + kMark + "fov:0\r\n", "fov", "1"), kMark + "fov:1\r\n");
  // Both duplicates change, and the last line stays unended because nothing is appended.
  EXPECT_EQ(set_text("fov:0\nx\nfov:1", "fov", "0.5"), "fov:0.5\nx\nfov:0.5");
  // Keys compare byte for byte: a leading space or other case is another key.
  EXPECT_EQ(set_text(" fov:0\nFov:0\n", "fov", "1"), " fov:0\nFov:0\nfov:1\n");
  EXPECT_EQ(set_text("lastServer:host:25565\n", "lastServer", "other:1"), "lastServer:other:1\n");
}

TEST(Document, values_take_the_last_line_of_a_key_and_split_at_the_first_colon) {
  // "fov:1" wins over "fov:0" and decodes to 110. "gamma:9" does not decode, yet still removes the
  // earlier 0.5, so gamma is absent altogether.
  auto values = Document::parse("fov:0\nfov:1\ngamma:0.5\ngamma:9\nlastServer:h:1\nnoColon\n").value().values("1.20.4");
  EXPECT_EQ(values, (ValuesMap{{"fov", GameSettingValue::integer(110)}}));
  auto marked = Document::parse(kMark + "lang:en_us\n").value().values("1.20.4");
  EXPECT_EQ(marked, (ValuesMap{{"lang", GameSettingValue::text("en_us")}}));
}

class OptionsFileTest : public ::testing::Test {
 protected:
  // Must stay above `path`: members are initialised in order of declaration, and `path` is built
  // from it.
  tervane_testkit::TempDir dir;
  std::filesystem::path path = dir.path() / "options.txt";
};

TEST_F(OptionsFileTest, read_gives_the_text_or_none_and_refuses_what_it_cannot_keep_losslessly) {
  // A missing file is a success holding no text, not an error.
  EXPECT_EQ(read(path).value(), std::nullopt);

  dir.write("options.txt", std::string(max_options_bytes, 'a'));
  EXPECT_EQ(read(path).value()->size(), max_options_bytes);
  dir.write("options.txt", std::string(max_options_bytes + 1, 'a'));
  EXPECT_EQ(read(path).error().message(), "options.txt is too large");
  // 0xC3 opens a two-byte UTF-8 sequence, and "(" cannot continue it.
  dir.write("options.txt", "lang:\xC3(\n");
  EXPECT_EQ(read(path).error().message(), "options.txt is not lossless UTF-8");

  std::filesystem::remove(path);
  // The link's target is an acceptable options file, so only the link itself can cause the
  // refusal.
  dir.write("real.txt", "fov:0\n");
  std::filesystem::create_symlink(dir.path() / "real.txt", path);
  EXPECT_EQ(read(path).error().message(), "options.txt must not be a symbolic link");
  std::filesystem::remove(path);
  // Nothing opens the other end of the pipe, so a blocking open for reading would hang the test
  // here.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(read(path).error().message(), "options.txt is not a regular file");
}

TEST_F(OptionsFileTest, read_values_needs_the_file) {
  EXPECT_EQ(read_values(path, "1.20.4").error().message(), "launch this game once to create options.txt");
  dir.write("options.txt", "fov:0.0\n");
  EXPECT_EQ(read_values(path, "1.20.4").value(), (ValuesMap{{"fov", GameSettingValue::integer(70)}}));
  // No line decodes for this version, which gives an empty map rather than an error.
  EXPECT_EQ(read_values(path, "24w10a").value(), ValuesMap{});
}

TEST_F(OptionsFileTest, publish_replaces_only_the_expected_state) {
  ASSERT_TRUE(publish(path, std::nullopt, "fov:0\n"));
  EXPECT_EQ(file_contents(path), "fov:0\n");

  // The file now exists, so expecting none fails at the first check, before a temporary is
  // created.
  auto refused = publish(path, std::nullopt, "fov:1\n");
  EXPECT_EQ(refused.error().message(), "options.txt changed during preparation");
  ASSERT_TRUE(publish(path, std::string("fov:0\n"), "fov:1\n"));
  EXPECT_EQ(file_contents(path), "fov:1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Stands in for the game writing the file after the check but before the rename.
class WritesTheFileMeanwhile final : public RandomSource {
 public:
  WritesTheFileMeanwhile(tervane_testkit::TempDir& dir) : dir_(dir) {}
  // `publish` draws its temporary's name between its first and last read of the file, so a write
  // made here falls between the two checks.
  RandomResult<void> fill(std::span<std::byte> out) override {
    dir_.write("options.txt", "fov:0.25\n");
    std::fill(out.begin(), out.end(), std::byte{0xAB});
    return {};
  }

 private:
  tervane_testkit::TempDir& dir_;
};

TEST_F(OptionsFileTest, publish_keeps_the_permission_bits_of_the_file) {
  // 0664 may be more than the umask grants a new file, so the bits must be set explicitly. 0444
  // shows that a read-only file can still be replaced: the temporary is already open for writing
  // when it takes the mode, and a rename needs write permission on the folder, not the file.
  for (const auto mode : {std::filesystem::perms(0600), std::filesystem::perms(0664), std::filesystem::perms(0444)}) {
    std::filesystem::remove(path);
    ASSERT_TRUE(publish(path, std::nullopt, "fov:0\n"));
    std::filesystem::permissions(path, mode);
    ASSERT_TRUE(publish(path, std::string("fov:0\n"), "fov:1\n"));
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
  }
}

TEST_F(OptionsFileTest, publish_never_overwrites_a_change_made_meanwhile_and_leaves_no_temporary_file) {
  dir.write("options.txt", "fov:0\n");
  WritesTheFileMeanwhile game(dir);
  auto refused = publish(path, std::string("fov:0\n"), "fov:1\n", game);
  EXPECT_EQ(refused.error().message(), "options.txt changed before publication");
  // The text written meanwhile survives, and the count below shows that the finished temporary was
  // removed.
  EXPECT_EQ(file_contents(path), "fov:0.25\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

class NoRandomness final : public RandomSource {
 public:
  RandomResult<void> fill(std::span<std::byte>) override {
    return std::unexpected(RandomError{"the system random source failed", std::make_error_code(std::errc::io_error)});
  }
};

TEST_F(OptionsFileTest, publish_fails_with_io_when_the_random_source_fails_and_leaves_the_file) {
  dir.write("options.txt", "fov:0\n");
  NoRandomness random;
  // The name is drawn before anything is created, so this failure has no temporary to clean up.
  auto refused = publish(path, std::string("fov:0\n"), "fov:1\n", random);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), GameSettingsError::Kind::Io);
  EXPECT_EQ(refused.error().message(), "the system random source failed");
  EXPECT_EQ(file_contents(path), "fov:0\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(OptionsFileTest, publish_reports_a_temporary_name_already_taken) {
  dir.write("options.txt", "fov:0\n");
  SeededRandom random(7);
  // Has the same seed as `random`, so its first number foretells the name `publish` will try.
  SeededRandom same(7);
  // Another write's temporary, held while that write lives.
  const auto taken = dir.path() / fmt::format(".tervane-options-{:016x}.tmp", same.next_u64().value());
  dir.write(taken.filename().string(), "someone else's");
  tervane_io::Descriptor other(::open(taken.c_str(), O_RDONLY | O_CLOEXEC));
  // `hold` returns an error, so false means it succeeded. Without the hold, the sweep inside
  // `publish` would delete this file and free the name.
  ASSERT_FALSE(tervane_io::hold(other.get()));
  // A taken name ends the write at once; `publish` draws another only when its own new temporary
  // has lost its name.
  auto refused = publish(path, std::string("fov:0\n"), "fov:1\n", random);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), GameSettingsError::Kind::Io);
  EXPECT_EQ(file_contents(path), "fov:0\n");
}

TEST_F(OptionsFileTest, a_write_sweeps_the_temporaries_killed_writes_left_and_keeps_a_held_one) {
  namespace kill = tervane_testkit::kill_at_rename;
  dir.write("options.txt", "fov:0\n");
  const auto names = [&] {
    std::vector<std::string> found;
    // Directory order is unspecified, hence the sort before names are compared.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) found.push_back(entry.path().filename());
    std::ranges::sort(found);
    return found;
  };
  // Each writer is killed as it puts its temporary, written whole, in the file's place; the next
  // write takes away what the one before it left.
  for (int i = 0; i < 3; ++i) {
    auto status = kill::run_killed_at_rename(
        path, 1, [&] { return publish(path, std::string("fov:0\n"), "fov:1\n").has_value(); });
    if (!status) GTEST_SKIP() << "no seccomp filters here";
    ASSERT_TRUE(WIFSIGNALED(*status));
    // `options.txt` and the latest temporary. Without the sweep the count would grow to 2, 3 and 4
    // over the three rounds.
    EXPECT_EQ(names().size(), 2u) << "after kill " << i + 1;
  }
  EXPECT_EQ(file_contents(path), "fov:0\n");

  // Sixteen hexadecimal digits make this a name the sweep looks for, so only the hold keeps it.
  const std::string held = ".tervane-options-00000000000000aa.tmp";
  dir.write(held, "a write that lives");
  tervane_io::Descriptor writer(::open((dir.path() / held).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_FALSE(tervane_io::hold(writer.get()));
  // "old" is not sixteen hexadecimal digits, so the sweep passes over this file although nobody
  // holds it.
  dir.write(".tervane-options-old.tmp", "not a name this writer makes");
  ASSERT_TRUE(publish(path, std::string("fov:0\n"), "fov:2\n"));
  EXPECT_EQ(file_contents(path), "fov:2\n");
  // The third killed write's temporary is gone, and so is this write's own, renamed into place.
  EXPECT_EQ(names(), (std::vector<std::string>{held, ".tervane-options-old.tmp", "options.txt"}));
}

}  // namespace
}  // namespace tervane_core::game_settings
