/*
 * Checks the notes that let an interrupted download resume, from their text format to their
 * cleanup. The first tests take a Note through encode and decode and ask continues whether it
 * still fits a source and digest. The next go through Partials, whose write, read and remove find
 * a destination's note file by note_path. The Sweep fixture builds part files of chosen ages with
 * their notes, then looks at what sweep_partials deletes and what it counts. Damaged notes are
 * expected to read as absent values, not as exceptions.
 */
#include "tervane_transfer/resume_note.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tervane_testkit/fifo.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string sha1_hex = "0123456789abcdef0123456789abcdef01234567";

TEST(ResumeNote, encodes_keys_in_order_and_decodes_back) {
  // Ranges are half-open: these hold the first 4194304 bytes and 13631488 - 12582912 = 1048576
  // bytes further on, out of a length of 25165824.
  Note note{"/a/b/.client.jar.tervane.part", "https://example.test/client.jar", "\"v1\"",
            ContentDigest{ContentDigest::Kind::Sha1, sha1_hex},
            Written{{{0, 4194304}, {12582912, 13631488}}, 25165824}};
  const auto text = note.encode();
  ASSERT_TRUE(text);
  // The whole text is compared, so a changed key order or line end fails here even where decode
  // would still accept it, as it does without the last LF.
  EXPECT_EQ(*text,
            "part\t/a/b/.client.jar.tervane.part\n"
            "source\thttps://example.test/client.jar\n"
            "validator\t\"v1\"\n"
            "sha1\t" +
                sha1_hex +
                "\n"
                "length\t25165824\n"
                "written\t0-4194304,12582912-13631488\n");
  EXPECT_EQ(Note::decode(*text), note);

  // A sequential part has neither length nor written; an empty written list stays a Written.
  Note plain{"p", "s", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(plain.encode(), "part\tp\nsource\ts\n");
  Note empty = plain;
  // With no ranges the written key is still put out with an empty value. Leaving it out would make
  // the note unreadable, because decode refuses a length without written.
  empty.written = Written{{}, 100};
  EXPECT_EQ(empty.encode(), "part\tp\nsource\ts\nlength\t100\nwritten\t\n");
  EXPECT_EQ(Note::decode(*empty.encode()), empty);
}

// A tab or LF in a value is not escaped; encode gives nothing instead. Each bad value is mended
// before the next is set, so each refusal has a single cause.
TEST(ResumeNote, refuses_values_it_cannot_write) {
  Note note{"p", "s\tx", std::nullopt, std::nullopt, std::nullopt};
  EXPECT_FALSE(note.encode());
  note.source = "s";
  note.validator = "a\nb";
  EXPECT_FALSE(note.encode());
  note.validator.reset();
  // The byte 0xff never occurs in UTF-8, though a POSIX file name may hold it.
  note.part = fs::path(std::string("bad\xff"));
  EXPECT_FALSE(note.encode());
}

// Part and source are required, and length and written are accepted only as a pair. An unknown key
// is skipped, but an empty line or one without a tab refuses the whole note. CRLF line ends are
// accepted.
TEST(ResumeNote, decodes_only_usable_notes) {
  const std::string head = "part\tp\nsource\ts\n";
  struct Case {
    std::string text;
    bool accepted;
  };
  // Ranges must hold at least one byte, leave a gap to the next and end within the length. With
  // length 20, 0-10,11-20 leaves byte 10 missing and is fine, while 0-10,10-20 touches, 5-5 is
  // empty and 0-30 runs past the end. A length may carry a plus sign, but not a minus, a leading
  // space or a sign alone; 18446744073709551616 is 2^64, one more than 64 unsigned bits can hold.
  const Case cases[] = {
      {head + "length\t20\nwritten\t0-10,11-20\n", true},
      {head + "length\t20\nwritten\t0-10,10-20\n", false},  // touching ranges
      {head + "length\t20\nwritten\t5-5\n", false},
      {head + "length\t20\nwritten\t0-30\n", false},
      {head + "length\t20\nwritten\t0-1-2\n", false},
      {head + "length\t20\nwritten\t,0-10,,\n", true},  // empty items are skipped
      {head + "length\t+20\nwritten\t\n", true},
      {head + "length\t-20\nwritten\t\n", false},
      {head + "length\t 20\nwritten\t\n", false},
      {head + "length\t+\nwritten\t\n", false},
      {head + "length\t18446744073709551616\nwritten\t\n", false},
      {head + "length\t20\n", false},  // length without written
      {head + "written\t\n", false},
      {"part\tp\n", false},
      {"part\tp\r\nsource\ts\r\n", true},
      {head + "\n", false},  // a second LF at the end is an empty line
      {"part\tp\n\nsource\ts\n", false},
      {head + "colour\tblue\n", true},
      {head + "no tab here\n", false},
      {"part\tp\nsource\ts", true},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Note::decode(c.text).has_value(), c.accepted) << c.text;

  // The CR belongs to the line end; left in the value, it would make the source differ from the
  // URL it came from.
  EXPECT_EQ(Note::decode("part\tp\r\nsource\ts\r\n")->source, "s");
  // Only the first tab splits key from value; later ones stay in the value.
  EXPECT_EQ(Note::decode(head + "validator\ta\tb\n")->validator, "a\tb");
  // A repeated key takes its last value: the head gives s, then this line gives t.
  EXPECT_EQ(Note::decode(head + "source\tt\n")->source, "t");
}

// Unlike a bad length, a bad digest costs only itself: the note still decodes, with its digest
// unset.
TEST(ResumeNote, reads_digests_leniently) {
  const std::string head = "part\tp\nsource\ts\n";
  EXPECT_EQ(Note::decode(head + "sha1\tnot-a-digest\n")->digest, std::nullopt);
  const std::string sha256(64, 'A');
  // The unusable sha1 line does not stop the sha256 line after it from being taken, and its
  // uppercase digits come back in lowercase.
  const auto note = Note::decode(head + "sha1\tnot-a-digest\nsha256\t" + sha256 + "\n");
  ASSERT_TRUE(note && note->digest);
  // The parentheses around the second argument keep the preprocessor from splitting it at the
  // comma inside the braces.
  EXPECT_EQ(*note->digest, (ContentDigest{ContentDigest::Kind::Sha256, std::string(64, 'a')}));
  // A later bad line clears an earlier good one.
  EXPECT_EQ(Note::decode(head + "sha1\t" + sha1_hex + "\nsha1\tzz\n")->digest, std::nullopt);
}

// An equal digest is enough, whatever the source, since it names the content itself. With no
// digest to compare, the source must be the same and the note must hold a validator: the same call
// fails at first and passes once the validator is set.
TEST(ResumeNote, continues_by_digest_or_by_source_and_validator) {
  const ContentDigest sha1{ContentDigest::Kind::Sha1, sha1_hex};
  const ContentDigest sha256{ContentDigest::Kind::Sha256, std::string(64, 'a')};
  Note note{"p", "https://a.test/f", std::nullopt, sha1, std::nullopt};
  EXPECT_TRUE(note.continues("https://mirror.test/f", sha1));
  EXPECT_FALSE(note.continues("https://a.test/f", sha256));
  EXPECT_FALSE(note.continues("https://a.test/f", std::nullopt));
  note.validator = "\"v\"";
  EXPECT_TRUE(note.continues("https://a.test/f", std::nullopt));
  EXPECT_FALSE(note.continues("https://mirror.test/f", std::nullopt));
}

TEST(Partials, names_notes_by_the_destination_bytes) {
  Partials partials{"/data/partial-downloads"};
  const auto a = partials.note_path("/x/y/client.jar");
  EXPECT_EQ(a.parent_path(), fs::path("/data/partial-downloads"));
  // 64 characters for the destination and four for ".txt".
  EXPECT_EQ(a.filename().native().size(), 64u + 4u);
  EXPECT_EQ(a.extension(), ".txt");
  // The path is not normalised first. Both spellings name the same file but get different notes,
  // so a destination has to be spelled alike in each run for its note to be found.
  EXPECT_NE(a, partials.note_path("/x/./y/client.jar"));
  EXPECT_EQ(a, partials.note_path("/x/y/client.jar"));
}

TEST(Partials, writes_reads_and_removes_notes) {
  tervane_testkit::TempDir dir;
  Partials partials{dir.path() / "partial-downloads"};
  const fs::path destination = dir.path() / "games" / "client.jar";
  // The part must be part_path of the destination, or read will not hand the note back.
  const Note note{part_path(destination), "https://a.test/client.jar", "\"v\"", std::nullopt, Written{{{0, 5}}, 10}};

  // The folder does not exist yet: read gives nothing, and the write after it has to create the
  // folder.
  EXPECT_FALSE(partials.read(destination));
  partials.write(destination, note);
  EXPECT_EQ(partials.read(destination), note);

  // An unwritable note leaves the older one in place.
  Note broken = note;
  broken.validator = "tab\there";
  partials.write(destination, broken);
  EXPECT_EQ(partials.read(destination), note);

  // A note for another part file is not this destination's.
  Note elsewhere = note;
  // This note encodes well and does replace the older file; it is read that refuses it, because
  // its part is not the one belonging to the destination.
  elsewhere.part = dir.path() / ".other.tervane.part";
  partials.write(destination, elsewhere);
  EXPECT_FALSE(partials.read(destination));

  partials.remove(destination);
  EXPECT_FALSE(fs::exists(partials.note_path(destination)));
  partials.remove(destination);  // nothing to remove is fine
}

// A link or a FIFO (here with a reader, so the old open did not wait) at a note's name is
// replaced by the note, never written through.
TEST(Partials, a_link_or_fifo_at_the_note_path_is_replaced) {
  tervane_testkit::TempDir dir;
  const fs::path outside = dir.write("outside.txt", "keep me");
  Partials partials{dir.path() / "partial-downloads"};
  // The folder has to exist before the first write here, so that a link or FIFO can be put at the
  // note's name.
  fs::create_directories(partials.folder);
  const fs::path destination = dir.path() / "games" / "client.jar";
  const Note note{part_path(destination), "https://a.test/client.jar", "\"v\"", std::nullopt, Written{{{0, 5}}, 10}};
  const fs::path path = partials.note_path(destination);
  for (const bool fifo : {false, true}) {
    int reader = -1;
    if (fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      // A read-only open of a FIFO with O_NONBLOCK returns at once; without the flag it would wait
      // for a writer and hang the test.
      reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
    } else {
      fs::create_symlink(outside, path);
    }
    partials.write(destination, note);
    if (reader >= 0) ::close(reader);
    // symlink_status looks at the name itself. A plain status would follow a surviving link to
    // outside.txt, which is also a regular file, and the check would pass wrongly.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << fifo;
    EXPECT_EQ(partials.read(destination), note) << fifo;
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me") << fifo;
    // Clears the name for the next round, since mkfifo fails on a name that exists.
    fs::remove(path);
  }
}

// The folder is listed once for notes: a note an earlier run left is still found, and one written
// through any store of the folder after a listing found none is read through every other.
TEST(Partials, finds_earlier_notes_and_what_copies_write_after_an_empty_listing) {
  tervane_testkit::TempDir dir;
  const fs::path folder = dir.path() / "partial-downloads";
  const fs::path earlier = dir.path() / "games" / "earlier.jar";
  const Note earlier_note{part_path(earlier), "https://a.test/earlier.jar", "\"v\"", std::nullopt, std::nullopt};
  Partials{folder}.write(earlier, earlier_note);
  EXPECT_EQ(Partials{folder}.read(earlier), earlier_note);

  const fs::path empty_folder = dir.path() / "empty";
  fs::create_directories(empty_folder);
  // The folder is not empty, yet holds nothing that counts as a note.
  dir.write("empty/not-a-note.bin", "x");
  Partials partials{empty_folder};
  const Partials copy{empty_folder};
  const fs::path destination = dir.path() / "games" / "client.jar";
  // This read comes before the write on purpose: it makes the copy find no notes, so a remembered
  // empty listing would show up as a failed read below.
  EXPECT_FALSE(copy.read(destination));
  const Note note{part_path(destination), "https://a.test/client.jar", "\"v\"", std::nullopt, std::nullopt};
  partials.write(destination, note);
  EXPECT_EQ(copy.read(destination), note);
  copy.remove(destination);
  EXPECT_FALSE(fs::exists(partials.note_path(destination)));
}

// Gives each test a folder of its own, with a store inside it and a helper that leaves a part file
// and its note as an interrupted download would.
class Sweep : public ::testing::Test {
 protected:
  // A partial download of `name` whose part file was last touched `age` ago.
  fs::path partial(const std::string& name, std::chrono::seconds age) {
    const fs::path destination = dir_.path() / "game" / name;
    // TempDir's write is given a path relative to its folder, while part_path keeps the
    // destination's absolute one.
    const fs::path part = dir_.write(part_path(destination).lexically_relative(dir_.path()), "bytes");
    // The age goes on the part file alone; the note is written just now. A sweep that went by the
    // note's time would find nothing old.
    fs::last_write_time(part, fs::file_time_type::clock::now() - age);
    partials_.write(destination, Note{part, "https://a.test/" + name, "\"v\"", std::nullopt, std::nullopt});
    return destination;
  }

  // Must stay above partials_, whose initialiser uses it: members are built in the order of their
  // declaration.
  tervane_testkit::TempDir dir_;
  Partials partials_{dir_.path() / "partial-downloads"};
};

TEST_F(Sweep, deletes_partial_downloads_older_than_the_maximum_age) {
  // 604800 seconds are seven days, so the two downloads below lie one day to either side of the
  // limit.
  const auto week = std::chrono::seconds(604800);
  const auto fresh = partial("fresh.jar", std::chrono::hours(24 * 6));
  const auto stale = partial("stale.jar", std::chrono::hours(24 * 8));

  // The result counts downloads, not files: the stale part and its note both go, and that makes
  // one.
  EXPECT_EQ(sweep_partials(partials_.folder, week), 1u);
  EXPECT_TRUE(fs::exists(part_path(fresh)));
  EXPECT_TRUE(fs::exists(partials_.note_path(fresh)));
  EXPECT_FALSE(fs::exists(part_path(stale)));
  EXPECT_FALSE(fs::exists(partials_.note_path(stale)));
}

TEST_F(Sweep, deletes_broken_and_orphaned_notes_alone) {
  // An age of zero leaves the missing part file as the only reason to delete this note.
  const auto orphan = partial("orphan.jar", 0s);
  fs::remove(part_path(orphan));
  // The .txt ending is enough for the sweep to treat a file as a note, even without a 64-character
  // name; readme.md lacks it and stays.
  const auto garbled = dir_.write("partial-downloads/garbled.txt", "no tabs at all\n");
  const auto other = dir_.write("partial-downloads/readme.md", "left alone");

  EXPECT_EQ(sweep_partials(partials_.folder, std::chrono::seconds(604800)), 0u);
  EXPECT_FALSE(fs::exists(partials_.note_path(orphan)));
  EXPECT_FALSE(fs::exists(garbled));
  EXPECT_TRUE(fs::exists(other));
}

TEST_F(Sweep, never_deletes_a_file_that_is_not_a_part_file) {
  // A note naming an ordinary file (a damaged or planted note) costs only the note.
  const fs::path precious = dir_.write("saves/world.dat", "precious");
  // Thirty days is well past the limit, so only the check on the file's name keeps it from being
  // deleted.
  fs::last_write_time(precious, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  const fs::path destination = dir_.path() / "saves" / "x";
  fs::create_directories(partials_.folder);
  // The note decodes properly and its part exists, so neither a garbled text nor an orphaned note
  // explains the result.
  std::ofstream(partials_.note_path(destination)) << "part\t" << precious.string() << "\nsource\thttps://a.test/x\n";

  EXPECT_EQ(sweep_partials(partials_.folder, std::chrono::seconds(604800)), 0u);
  EXPECT_TRUE(fs::exists(precious));
  EXPECT_FALSE(fs::exists(partials_.note_path(destination)));
  // A part file name needs the leading dot, the suffix and something between them. The first name
  // has nothing between; the last lacks the dot.
  EXPECT_FALSE(is_part_file_name(".tervane.part"));
  EXPECT_TRUE(is_part_file_name("/a/.client.jar.tervane.part"));
  EXPECT_FALSE(is_part_file_name("/a/client.jar.tervane.part"));
}

// A note that cannot be read (a folder, or a link to one, where a note file should be) is
// refused like a garbled one: neither the sweep nor a read may throw.
TEST_F(Sweep, a_folder_in_place_of_a_note_is_refused_without_throwing) {
  const auto kept = partial("kept.jar", 0s);
  const fs::path destination = dir_.path() / "game" / "folder.jar";
  fs::create_directories(partials_.note_path(destination));
  const fs::path outside = dir_.path() / "outside";
  dir_.write("outside/world.dat", "precious");
  // Deleting this entry must remove the link itself and leave the folder behind it, with
  // world.dat, untouched.
  fs::create_directory_symlink(outside, partials_.folder / "linked.txt");

  std::optional<Note> read;
  EXPECT_NO_THROW(read = partials_.read(destination));
  EXPECT_FALSE(read);
  // Starts at one so that a sweep that threw could not pass for one that deleted nothing.
  std::size_t deleted = 1;
  EXPECT_NO_THROW(deleted = sweep_partials(partials_.folder, std::chrono::seconds(604800)));
  EXPECT_EQ(deleted, 0u);
  EXPECT_FALSE(fs::exists(partials_.note_path(destination)));
  // Following the link would ask about the outside folder, so the link's own status is checked.
  EXPECT_FALSE(fs::exists(fs::symlink_status(partials_.folder / "linked.txt")));
  EXPECT_TRUE(fs::exists(outside / "world.dat"));
  EXPECT_TRUE(fs::exists(partials_.note_path(kept)));
}

// A FIFO where a note should be is refused like a garbled note without waiting for a writer, and
// so is a note far too large to be one of ours, however well it decodes.
TEST_F(Sweep, a_fifo_or_an_oversized_note_is_refused_without_blocking) {
  const auto kept = partial("kept.jar", 0s);
  const fs::path fifo_destination = dir_.path() / "game" / "fifo.jar";
  const fs::path fifo = partials_.note_path(fifo_destination);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto large = partial("large.jar", 0s);
  // The padding is an unknown key, which decode skips, so only the size, over 65536 bytes, can be
  // the reason for refusing this note.
  std::ofstream(partials_.note_path(large), std::ios::app) << "padding\t" << std::string(64 * 1024, 'x') << '\n';

  std::optional<Note> read_fifo, read_large;
  std::size_t deleted = 1;
  // Both reads and the sweep run inside the one call, so a wait on the FIFO in any of them fails
  // the test.
  EXPECT_TRUE(tervane_testkit::returns_without_a_writer(fifo, [&] {
    read_fifo = partials_.read(fifo_destination);
    read_large = partials_.read(large);
    deleted = sweep_partials(partials_.folder, std::chrono::seconds(604800));
  }));
  EXPECT_FALSE(read_fifo);
  EXPECT_FALSE(read_large);
  EXPECT_EQ(deleted, 0u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(fifo)));
  EXPECT_FALSE(fs::exists(partials_.note_path(large)));
  // Only the note is given up; the part file it named stays.
  EXPECT_TRUE(fs::exists(part_path(large)));
  EXPECT_TRUE(fs::exists(partials_.note_path(kept)));
}

// A kill between a note's write and its rename leaves the note's temporary behind.
TEST_F(Sweep, deletes_note_temporaries_left_long_ago_and_nothing_else) {
  const auto kept = partial("kept.jar", 0s);
  const auto month = std::chrono::hours(24 * 30);
  const auto left = [&](const std::string& name, std::chrono::seconds age) {
    // The text ends after the part line, like a write cut short, and would not decode for want of
    // a source.
    fs::path path = dir_.write("partial-downloads/" + name, "part\t/x/.a.tervane.part\n");
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  };
  const std::string hex(64, 'a');
  // Built from note_path, so the name follows the store's own naming and not a copy of it in the
  // test.
  const fs::path stale =
      left(partials_.note_path(dir_.path() / "game" / "cut.jar").filename().native() + ".tmp", month);
  // A recent temporary may belong to a write still under way in another process, so age matters as
  // well as the name.
  const fs::path fresh = left(hex + ".txt.tmp", 0s);
  // Each is old enough but misses the name by one detail: not 64 hex digits, uppercase digits, 65
  // digits, or no .txt before .tmp.
  const fs::path others[] = {
      left("readme.txt.tmp", month),
      left(std::string(64, 'A') + ".txt.tmp", month),
      left(hex + "0.txt.tmp", month),
      left(hex + ".tmp", month),
  };
  // Name and age both fit here, but it is a folder, and only files are taken as temporaries.
  const fs::path folder = partials_.folder / (std::string(64, 'b') + ".txt.tmp");
  fs::create_directories(folder);
  fs::last_write_time(folder, fs::file_time_type::clock::now() - month);

  // The stale temporary is deleted but not counted, since it is no download.
  EXPECT_EQ(sweep_partials(partials_.folder, std::chrono::seconds(604800)), 0u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
  EXPECT_TRUE(fs::exists(fresh));
  for (const auto& other : others) EXPECT_TRUE(fs::exists(other)) << other;
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(partials_.note_path(kept)));
}

TEST_F(Sweep, an_unlistable_folder_gives_zero) {
  EXPECT_EQ(sweep_partials(dir_.path() / "missing", std::chrono::seconds(1)), 0u);
}

}  // namespace
}  // namespace tervane_transfer
