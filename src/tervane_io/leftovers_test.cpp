/*
 * Checks which temporary names count as abandoned, then runs sweeps over a real folder. The name
 * cases need the id of an ended process, which a forked and reaped child supplies, and ids of
 * living ones, taken from this process and its parent.
 */
#include "tervane_io/leftovers.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_io {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped).
long ended_process() {
  const pid_t child = ::fork();
  // _exit leaves without running the exit handlers or flushing the buffers copied from the test
  // process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(Leftovers, TemporarySiblingsOfEndedProcessesOnlyAreAbandoned) {
  const std::string gone = std::to_string(ended_process());
  const std::string mine = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool abandoned;
  };
  // The refused names each depart from the accepted form in one respect, such as a living process,
  // a missing leading dot or a sequence that is no number.
  const Case cases[] = {
      {".a.jar.tervane." + gone + ".0.part", true},
      {".W.zip.tervane." + gone + ".12.part.Ab12Cd", true},
      {".W.zip.tervane." + mine + ".0.part", false},
      {".W.zip.tervane." + parent + ".0.part.Ab12Cd", false},
      {".a.jar.tervane.part", false},  // a resumable download's part file
      {"a.jar.tervane." + gone + ".0.part", false},
      {".a.jar.tervane." + gone + ".x.part", false},
      {".a.jar.tervane." + gone + ".0.part.ab", false},
      {".a.jar.tervane." + gone + ".0.part.ab-cd12", false},
      {".tervane." + gone + ".0.part", false},
      {".a.jar.other." + gone + ".0.part", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_abandoned_temporary_sibling(c.name), c.abandoned) << c.name;
}

bool dot_tmp(std::string_view name) { return name.starts_with('.') && name.ends_with(".tmp"); }

TEST(Leftovers, ASweepTakesWhatItPicksButAFileAWriterHolds) {
  tervane_testkit::TempDir dir;
  dir.write(".a.tmp", "left by a killed writer");
  dir.write(".b.tmp", "a writer's, still held");
  dir.write(".c.tmp/inside", "a folder");
  dir.write("d.tmp", "not picked");
  fs::create_symlink(dir.path() / "d.tmp", dir.path() / ".e.tmp");
  // flock locks belong to the open file, not to the process, so the sweep's own open of .b.tmp
  // conflicts with this one even though both are in the same process.
  Descriptor writer(::open((dir.path() / ".b.tmp").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_FALSE(hold(writer.get()));
  // The three are .a.tmp, the folder .c.tmp with its content, and the link .e.tmp.
  EXPECT_EQ(sweep_leftovers(dir.path(), dot_tmp), 3u);
  EXPECT_FALSE(fs::exists(dir.path() / ".a.tmp"));
  EXPECT_TRUE(fs::exists(dir.path() / ".b.tmp"));
  EXPECT_FALSE(fs::exists(dir.path() / ".c.tmp"));
  // The link .e.tmp pointed here: removing the link must not remove its target.
  EXPECT_TRUE(fs::exists(dir.path() / "d.tmp"));
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / ".e.tmp")));
  (void)writer.close();
  // Closing the writer released its lock, so .b.tmp is now taken as well.
  EXPECT_EQ(sweep_leftovers(dir.path(), dot_tmp), 1u);
  EXPECT_EQ(sweep_leftovers(dir.path() / "missing", dot_tmp), 0u);
}

}  // namespace
}  // namespace tervane_io
