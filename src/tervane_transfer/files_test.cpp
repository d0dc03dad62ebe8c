/*
 * Exercises the path of a downloaded file from its temporary or unnamed form to its destination,
 * along with the hashing and naming this rests on. Most tests work in a TempDir and check both the
 * bytes at the destination and the names left in its folder, so a forgotten temporary or backup
 * shows up as an extra entry. System calls that must fail are refused by a filter in a forked
 * child, and the parent then inspects the file system they share. Tests are skipped where the
 * system lacks unnamed files or such filters.
 */
#include "tervane_transfer/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/partials.hpp"
#include "tervane_transfer/resume_note.hpp"

namespace tervane_transfer {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::file_contents;

// The SHA-1 of the three bytes "abc", which the tests below write as file content.
const std::string abc_sha1 = "a9993e364706816aba3e25717850c26c9cd0d89d";

// finish_hex can be called only on an rvalue because it ends the hash: a temporary qualifies as it
// is, a named hasher has to be moved.
TEST(ContentHasher, matches_published_digests_in_any_slicing) {
  EXPECT_EQ(ContentHasher::for_kind(ContentDigest::Kind::Sha1).finish_hex(),
            "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  auto sliced = ContentHasher::for_kind(ContentDigest::Kind::Sha256);
  sliced.update("a");
  sliced.update("bc");
  EXPECT_EQ(std::move(sliced).finish_hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::uint8_t bytes[] = {0x00, 0xAB, 0xFF};
  EXPECT_EQ(encode_lower_hex(bytes), "00abff");
  EXPECT_EQ(encode_lower_hex({}), "");
}

// verify_file goes from cheap to costly: file type, then size, then digest. Each row fails or
// passes at one of these steps, and an expectation left out is not checked.
TEST(VerifyFile, answers_false_for_missing_wrong_or_not_regular_files) {
  tervane_testkit::TempDir dir;
  const auto file = dir.write("f", "abc");
  const auto sha1 = ContentDigest{ContentDigest::Kind::Sha1, abc_sha1};
  const auto other = ContentDigest{ContentDigest::Kind::Sha1, std::string(40, '0')};
  EXPECT_EQ(verify_file(dir.path() / "missing", std::nullopt, std::nullopt), false);
  EXPECT_EQ(verify_file(dir.path(), std::nullopt, std::nullopt), false);
  EXPECT_EQ(verify_file(file, 3, std::nullopt), true);
  // The digest is right here, but the size of 3 against 4 already settles the answer, so the file
  // is not hashed.
  EXPECT_EQ(verify_file(file, 4, sha1), false);
  EXPECT_EQ(verify_file(file, 3, other), false);
  EXPECT_EQ(verify_file(file, std::nullopt, sha1), true);
}

TEST(VerifyFile, reports_a_file_it_cannot_read) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
  tervane_testkit::TempDir dir;
  const auto file = dir.write("f", "abc");
  fs::permissions(file, fs::perms::none);
  // Taking away the file's permissions does not stop stat, which needs only access to the folder.
  // The digest is what makes verify_file open the file; without it the answer would be true and no
  // error would arise.
  auto result = verify_file(file, std::nullopt, ContentDigest{ContentDigest::Kind::Sha1, abc_sha1});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().operation(), "open");
}

TEST(TemporarySibling, gets_a_unique_hidden_name_beside_the_destination) {
  tervane_testkit::TempDir dir;
  const auto destination = dir.path() / "new" / "a.jar";
  auto first = create_temporary_sibling(destination);
  auto second = create_temporary_sibling(destination);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->path.parent_path(), destination.parent_path());
  const auto prefix = ".a.jar.tervane." + std::to_string(::getpid()) + ".";
  EXPECT_TRUE(first->path.filename().string().starts_with(prefix)) << first->path;
  EXPECT_TRUE(first->path.filename().string().ends_with(".part"));
  EXPECT_NE(first->path, second->path);

  // ".." is no name a file could have, so "download" takes its place in the temporary's name.
  auto nameless = create_temporary_sibling(dir.path() / "new" / "..");
  ASSERT_TRUE(nameless);
  EXPECT_TRUE(nameless->path.filename().string().starts_with(".download.tervane.")) << nameless->path;
}

// A file system takes names of up to 255 bytes; the temporaries' names are longer than the
// destination's, yet a destination with a name that long must still be published.
TEST(TemporarySibling, a_name_too_long_for_the_additions_is_cut_to_fit_and_kept_apart) {
  tervane_testkit::TempDir dir;
  // The additions take 36 bytes plus the digits of the process id, with 20 bytes set aside for the
  // sequence number. With a five-digit id that leaves 255 - 41 = 214 bytes, so a name of 150 stays
  // whole.
  const std::string short_name(150, 's');
  auto kept = create_temporary_sibling(dir.path() / short_name);
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_TRUE(kept->path.filename().native().starts_with("." + short_name + ".tervane.")) << kept->path;

  std::vector<std::string> names;
  // These names have 246 or 250 bytes and share their first 242, so only the digest in the
  // shortened name can tell them apart. With a five-digit process id, name_within keeps 214 - 1 -
  // 16 = 197 bytes of the name before the dot and the digest.
  for (const std::string end : {".jar", ".zip", "\xC3\xA9\xC3\xA9.jar"}) {
    const fs::path destination =
        dir.path() / "long" / (std::string(200, 'm') + "\xC3\xA9" + std::string(40, 'm') + end);
    auto made = create_temporary_sibling(destination);
    ASSERT_TRUE(made) << made.error().message();
    const std::string name = made->path.filename().native();
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_EQ(made->path.parent_path(), destination.parent_path());
    // The number of letters kept shrinks as the process id gets longer, so the test asks for 180,
    // which leaves a margin.
    EXPECT_TRUE(name.starts_with("." + std::string(180, 'm'))) << name;
    EXPECT_TRUE(name.ends_with(".part")) << name;
    EXPECT_TRUE(tervane_text::is_valid_utf8(name)) << name;
    // The sequence number after ".tervane." would make the full names differ anyway; only the part
    // before it shows whether the shortened names do.
    names.push_back(name.substr(0, name.find(".tervane.")));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(PublishTemporary, replaces_the_destination_in_one_rename) {
  tervane_testkit::TempDir dir;
  const auto destination = dir.write("a.jar", "old");
  const auto temporary = dir.write(".a.jar.tmp", "new");
  ASSERT_TRUE(publish_temporary(temporary, destination));
  EXPECT_EQ(file_contents(destination), "new");
  EXPECT_FALSE(fs::exists(temporary));

  // With the temporary missing the rename fails, and as the destination is a regular file the
  // folder branch is not taken. The error names the destination, not the temporary.
  auto failed = publish_temporary(dir.path() / "gone", destination);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().operation(), "publish verified file");
  EXPECT_EQ(failed.error().path(), destination);
}

TEST(PublishTemporary, replaces_a_folder_at_the_destination_whatever_the_length_of_its_name) {
  // The second name has 251 + 4 = 255 bytes, the limit itself, so the backup name that the folder
  // is moved to must be shortened or that rename would fail.
  for (const std::string& name : {std::string("a.jar"), std::string(251, 'm') + ".jar"}) {
    SCOPED_TRACE(name.size());
    tervane_testkit::TempDir dir;
    dir.write("out/" + name + "/inside", "a folder stands at the destination");
    const auto temporary = dir.write("out/.new.tmp", "new");
    const auto destination = dir.path() / "out" / name;
    auto published = publish_temporary(temporary, destination);
    ASSERT_TRUE(published) << published.error().message();
    EXPECT_EQ(file_contents(destination), "new");
    // One entry means that the temporary was renamed away and the folder moved aside was removed
    // with its content.
    EXPECT_EQ(std::distance(fs::directory_iterator(destination.parent_path()), {}), 1);
  }
}

// What a folder holds, by name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory_iterator promises no order, so the names are sorted before they are compared with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(UnnamedFile, appears_only_once_published_whatever_stood_at_the_destination) {
  struct Case {
    const char* name;
    const char* existing;  // a file's content, "/" for a folder, nullptr for nothing
  };
  // The cases take three routes through publish_unnamed_file: a direct link, a named temporary
  // renamed over the old file, and a named temporary whose first rename fails until the folder is
  // moved aside.
  for (const auto& c : {Case{"nothing there", nullptr}, Case{"an old file", "old"}, Case{"a folder", "/"}}) {
    SCOPED_TRACE(c.name);
    tervane_testkit::TempDir dir;
    const auto folder = dir.path() / "new" / "sub";
    const auto destination = folder / "a.jar";
    if (c.existing && std::string_view(c.existing) == "/") {
      dir.write("new/sub/a.jar/inside", "x");
    } else if (c.existing) {
      dir.write("new/sub/a.jar", c.existing);
    }
    // In the first case new/sub does not exist yet, so this call also has to create the folder.
    auto file = create_unnamed_file(destination);
    if (!file) GTEST_SKIP() << "no unnamed files here";
    ASSERT_FALSE(file->write_all(std::string_view("new")));
    // The written file must not show up yet: the folder lists just what stood there before, or
    // nothing.
    const std::vector<std::string> before = c.existing ? std::vector<std::string>{"a.jar"} : std::vector<std::string>{};
    EXPECT_EQ(names_in(folder), before);

    ASSERT_TRUE(publish_unnamed_file(std::move(*file), part_path(destination), destination, "sync partial download"));
    EXPECT_EQ(file_contents(destination), "new");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"a.jar"});
  }
}

TEST(UnnamedFile, takes_a_name_over_a_file_there_and_fails_in_the_publication_words) {
  tervane_testkit::TempDir dir;
  const auto part = dir.write(".a.jar.tervane.part", "stale bytes");
  auto file = create_unnamed_file(part);
  if (!file) GTEST_SKIP() << "no unnamed files here";
  ASSERT_FALSE(file->write_all(std::string_view("fresh")));
  // The first link fails because the name is taken; the stale file is then unlinked and the link
  // made again. An error_code is false on success.
  EXPECT_FALSE(name_unnamed_file(*file, part));
  EXPECT_EQ(file_contents(part), "fresh");

  auto other = create_unnamed_file(part);
  ASSERT_TRUE(other);
  const auto nowhere = dir.path() / "missing" / "a.jar";
  // The folder is missing, so neither the link, the temporary's name nor the copy can be made.
  // That failure belongs to the publication, so the text passed for a failed close must not appear
  // as its operation.
  auto failed = publish_unnamed_file(std::move(*other), part_path(nowhere), nowhere, "sync partial download");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().operation(), "publish verified file");
  EXPECT_EQ(failed.error().path(), nowhere);
}

TEST(UnnamedFile, one_the_system_will_not_link_is_published_as_a_copy) {
  tervane_testkit::TempDir dir;
  if (!create_unnamed_file(dir.path() / "probe")) GTEST_SKIP() << "no unnamed files here";
  struct Case {
    const char* name;
    const char* existing;  // the destination's content before, nullptr for nothing
  };
  for (const auto& c : {Case{"nothing there", nullptr}, Case{"an old file", "old"}}) {
    SCOPED_TRACE(c.name);
    const auto destination = dir.path() / "a.jar";
    fs::remove(destination);
    if (c.existing) dir.write("a.jar", c.existing);
    // An unnamed file opened exclusive can never be linked.
    const int fd = ::open(dir.path().c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    OutputFile file(fd);
    // More than the 256 KiB buffer of copy_descriptor, so the copy needs two rounds, of 262,144
    // and 37,856 bytes, and a wrong offset would show in the comparison.
    const std::string bytes(300000, 'b');
    ASSERT_FALSE(file.write_all(bytes));
    ASSERT_TRUE(publish_unnamed_file(std::move(file), part_path(destination), destination, "sync partial download"));
    EXPECT_EQ(file_contents(destination), bytes);
    // The copy is made under the temporary's name and then renamed, so that name must be gone as
    // well.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.jar"});
  }
}

// Runs `body` in a child process where each of the system `calls` is refused with EPERM, as
// some sandboxes refuse links; gives the child's exit status, 100 without system call filters.
int where_calls_are_refused(const std::vector<std::uint32_t>& calls, const std::function<int()>& body) {
  // A filter cannot be taken off a process again, so it is installed in a child and the rest of
  // the tests keep their system calls. The child works on a copy of memory: only its exit status
  // and its changes to files reach the parent.
  const pid_t child = ::fork();
  // The child leaves through _exit on both paths, so it neither returns into the test runner nor
  // runs the exit handlers it inherited.
  if (child == 0) {
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const std::uint32_t call : calls) {
      // On a match the jump goes on to the next instruction, which returns EPERM; otherwise it
      // skips that one and reaches the next comparison or the final allow. For n calls the program
      // has 2n + 2 instructions.
      filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
      filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // The program points into the vector's storage, so nothing may be added to the filter from
    // here on.
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // Without PR_SET_NO_NEW_PRIVS the kernel lets only a privileged process install a filter, so
    // the order of the two calls matters. A body must not return 100 itself, or its result would
    // read as a missing filter.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal has no exit status; -1 stands for that, as for a failed fork or
  // wait, and cannot be mistaken for a status of 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Both ways in which link_descriptor names a file go through linkat, so refusing this one call
// leaves name_unnamed_file only the copy.
int where_links_are_refused(const std::function<int()>& body) { return where_calls_are_refused({__NR_linkat}, body); }

// Every way a file or a folder is deleted.
const std::vector<std::uint32_t> removals = {
    __NR_unlinkat,
#ifdef __NR_unlink
    __NR_unlink,
#endif
#ifdef __NR_rmdir
    __NR_rmdir,
#endif
};

// Once the verified file has taken the folder's place the download is done; the folder that
// would not go is only a leftover.
TEST(PublishTemporary, a_folder_it_replaced_that_will_not_go_does_not_fail_the_publication) {
  tervane_testkit::TempDir dir;
  dir.write("out/a.jar/inside", "a folder stands at the destination");
  const auto temporary = dir.write("out/.new.tmp", "new");
  const auto destination = dir.path() / "out" / "a.jar";
  // Only deletions are refused; renames still work, so the folder can be moved aside and the file
  // put in its place before remove_all fails.
  const int status =
      where_calls_are_refused(removals, [&] { return publish_temporary(temporary, destination) ? 0 : 1; });
  if (status == 100) GTEST_SKIP() << "no system call filters here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(file_contents(destination), "new");
  EXPECT_FALSE(fs::exists(temporary));
}

TEST(UnnamedFile, a_copy_in_place_of_a_refused_link_replaces_a_link_at_its_name) {
  tervane_testkit::TempDir dir;
  if (!create_unnamed_file(dir.path() / "probe")) GTEST_SKIP() << "no unnamed files here";
  struct Case {
    const char* name;
    std::function<void(const fs::path& victim, const fs::path& part)> plant;
  };
  // Opening the planted name for writing would reach the victim in both cases: through the
  // symbolic link, or as the same file under its second name.
  const Case cases[] = {
      {"symbolic link", [](const fs::path& victim, const fs::path& part) { fs::create_symlink(victim, part); }},
      {"second name", [](const fs::path& victim, const fs::path& part) { fs::create_hard_link(victim, part); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto victim = dir.write("elsewhere/options.txt", "the player's options");
    const auto part = dir.path() / "mods" / ".a.jar.tervane.part";
    fs::create_directories(part.parent_path());
    // The first round leaves a regular file at this name, and the hard link of the second could
    // not be created over it.
    fs::remove(part);
    c.plant(victim, part);
    auto file = create_unnamed_file(part);
    ASSERT_TRUE(file);
    ASSERT_FALSE(file->write_all(std::string_view("downloaded bytes")));

    // The unnamed file is opened before the fork, so the child inherits its descriptor and can
    // read the bytes for the copy.
    const int status = where_links_are_refused([&] { return name_unnamed_file(*file, part) ? 1 : 0; });
    if (status == 100) GTEST_SKIP() << "no system call filters here";
    EXPECT_EQ(status, 0);
    // The planted name must have been removed and a new file made there, which leaves the victim
    // with its own bytes.
    EXPECT_EQ(file_contents(victim), "the player's options");
    EXPECT_FALSE(fs::is_symlink(part));
    EXPECT_EQ(file_contents(part), "downloaded bytes");
  }
}

TEST(CopyVerifiedCandidate, publishes_a_matching_copy_and_leaves_nothing_behind_otherwise) {
  tervane_testkit::TempDir dir;
  const auto candidate = dir.write("cache/a", "abc");
  const auto destination = dir.path() / "out" / "a";
  ASSERT_TRUE(copy_verified_candidate(candidate, destination, 3, ContentDigest{ContentDigest::Kind::Sha1, abc_sha1}));
  EXPECT_EQ(file_contents(destination), "abc");

  const auto other = dir.path() / "out2" / "a";
  // The copy has 3 bytes where 4 are expected. As there is no digest, it is also synced to disk
  // before verify_file turns it down.
  EXPECT_FALSE(copy_verified_candidate(candidate, other, 4, std::nullopt));
  EXPECT_FALSE(fs::exists(other));
  // The folder made for the temporary stays, but the temporary itself must be gone.
  EXPECT_TRUE(fs::is_empty(other.parent_path()));
}

TEST(CopyVerifiedCandidate, installs_a_destination_with_a_name_of_the_longest_length) {
  tervane_testkit::TempDir dir;
  const auto candidate = dir.write("cache/a", "abc");
  // The name has exactly 255 bytes: the destination can exist, but its temporary only under a
  // shortened name.
  const auto destination = dir.path() / "out" / (std::string(251, 'm') + ".jar");
  auto copied = copy_verified_candidate(candidate, destination, 3, ContentDigest{ContentDigest::Kind::Sha1, abc_sha1});
  ASSERT_TRUE(copied) << copied.error().message();
  EXPECT_EQ(file_contents(destination), "abc");
  // The shortening affects the temporary alone; the published file carries the full name.
  EXPECT_EQ(names_in(destination.parent_path()), std::vector<std::string>{destination.filename().native()});
}

TEST(PartPath, is_hidden_beside_the_destination) {
  EXPECT_EQ(part_path("/a/b/client.jar"), fs::path("/a/b/.client.jar.tervane.part"));
  EXPECT_EQ(part_path("/"), fs::path(".download.tervane.part"));
  EXPECT_EQ(part_path("x").filename(), ".x.tervane.part");
  // A trailing slash, ".." and a name that is not valid UTF-8 give no usable file name, so
  // "download" stands in while the folder is kept.
  const std::pair<fs::path, fs::path> cases[] = {
      {"/x", "/.x.tervane.part"},
      {"a/b/", "a/b/.download.tervane.part"},
      {"a/..", "a/.download.tervane.part"},
      {"a/\xff.jar", "a/.download.tervane.part"},
      {"a//b.jar", "a/.b.jar.tervane.part"},
  };
  // Paths are compared element by element, so a doubled slash makes no difference to the result.
  for (const auto& [destination, part] : cases) EXPECT_EQ(part_path(destination), part) << destination;
}

TEST(PartPath, a_name_too_long_for_the_suffix_is_cut_to_fit_and_kept_apart) {
  // The leading dot and ".tervane.part" take 1 + 13 bytes, which leaves 255 - 14 = 241 for the
  // name: 238 letters and ".ab".
  const std::string stem(238, 'm');
  // 241 bytes still fit whole.
  EXPECT_EQ(part_path("/a/" + stem + ".ab").filename(), "." + stem + ".ab.tervane.part");
  std::vector<std::string> names;
  // These names have 249 or 253 bytes, past the 241 there is room for. For that room name_within
  // would keep 241 - 1 - 16 = 224 bytes, which splits the letter at 223 and 224, so it steps back
  // to 223.
  for (const std::string end : {".jar", ".zip", "\xC3\xA9\xC3\xA9.jar"}) {
    // The two bytes of the first letter straddle the cut.
    const fs::path part = part_path("/a/" + std::string(223, 'm') + "\xC3\xA9" + stem.substr(0, 20) + end);
    const std::string name = part.filename().native();
    EXPECT_LE(name.size(), 255u) << name;
    EXPECT_EQ(part.parent_path(), "/a");
    // A shortened name must still be recognised as that of a partial download.
    EXPECT_TRUE(is_part_file_name(part)) << name;
    EXPECT_TRUE(tervane_text::is_valid_utf8(name)) << name;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace tervane_transfer
