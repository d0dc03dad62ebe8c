/*
 * Runs the tiny game's jar as a real child process and checks its exit code and the exact bytes it
 * prints. Each test goes through run_tiny_game, which builds the argument and environment lists,
 * spawns java with its three standard streams on pipes, writes the input, then drains both outputs
 * before it waits for the exit. The order of the closes matters: both the child's reads and this
 * process's reads end only when the last write end of a pipe is gone.
 */
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "tervane_testkit/tiny_game_path.hpp"

extern char** environ;

namespace tervane_testkit {
namespace {

// An exit_code of -1 means that java did not start or did not exit normally, for example when a
// signal ended it.
struct GameRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Starts `java -jar <tiny game> args...` with the test's environment minus its INST_* and JVM
// option variables plus `env`, feeds `input` on stdin, and collects both output streams until the game exits.
GameRun run_tiny_game(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                      const std::string& input = {}) {
  std::vector<std::string> argv_text{"java", "-jar", kTinyGameJar};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once argv_text is complete, since a later insertion could move the
  // strings.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    // The JVM announces these on stderr, which would spoil the exact output checks.
    if (std::strncmp(*e, "INST_", 5) == 0 || std::strncmp(*e, "JAVA_TOOL_OPTIONS=", 18) == 0 ||
        std::strncmp(*e, "_JAVA_OPTIONS=", 14) == 0 || std::strncmp(*e, "JDK_JAVA_OPTIONS=", 17) == 0) {
      continue;
    }
    env_text.emplace_back(*e);
  }
  env_text.insert(env_text.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::array<int, 2> in{}, out{}, err{};
  // With O_CLOEXEC the child keeps only the copies dup2 makes on 0, 1 and 2. If it inherited in[1]
  // as well, it would hold its own stdin open and never see its end.
  EXPECT_EQ(pipe2(in.data(), O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
  EXPECT_EQ(pipe2(err.data(), O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "java", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends; while out[1] or err[1] stayed open here, the reads below
  // would never report the end of the stream.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  GameRun run;
  // posix_spawnp returns the error number itself, so strerror takes the result and not errno.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start java: " << std::strerror(spawned);
    close(in[1]);
    close(out[0]);
    close(err[0]);
    return run;
  }
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  // Closing the write end is what tells the child that its input is over, also when the input was
  // empty.
  close(in[1]);

  std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&run.out, &run.err};
  int open_streams = 2;
  // Both streams are drained together: reading one to its end first could leave the child blocked
  // on a full pipe of the other.
  while (open_streams > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, a hang-up included, because data may still be waiting in the
      // pipe then.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        // Zero is the end of the stream and a negative count an error; both retire the stream.
        // poll skips an entry whose descriptor is negative.
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  int status = 0;
  // Waiting after the streams have ended also reaps the child, so no zombie is left.
  waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(TinyGame, announces_the_user_and_echoes_its_arguments_and_instance_environment) {
  auto run = run_tiny_game({"--username", "Alex", "--gameDir", "/tmp/game dir"},
                           {"INST_NAME=Survival", "INST_ID=survival-1", "OTHER=hidden"});
  EXPECT_EQ(run.exit_code, 0);
  // The folder with a space arrives as one argument, the INST_ variables come out in name order
  // although they were given the other way round, and OTHER is not shown.
  EXPECT_EQ(run.out,
            "Setting user: Alex\n"
            "arg: --username\n"
            "arg: Alex\n"
            "arg: --gameDir\n"
            "arg: /tmp/game dir\n"
            "env: INST_ID=survival-1\n"
            "env: INST_NAME=Survival\n");
  EXPECT_EQ(run.err, "");
}

TEST(TinyGame, obeys_its_output_and_exit_options) {
  auto run = run_tiny_game({"--tiny-lines", "3", "--tiny-invalid-utf8", "--tiny-stderr", "crash: boom",
                            "--tiny-sleep-ms", "1", "--tiny-exit-code", "7"});
  EXPECT_EQ(run.exit_code, 7);
  // The bytes after "invalid: " are not valid UTF-8 and must come through the pipe unchanged.
  const std::string tail = "line 1\nline 2\nline 3\ninvalid: \xC3\x28\xFF\n";
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
  // rfind from position 0 can match only at the start, so this is a prefix check. Without
  // --username the name is Player.
  EXPECT_EQ(run.out.rfind("Setting user: Player\n", 0), 0u);
  EXPECT_EQ(run.err, "crash: boom\n");
}

TEST(TinyGame, echoes_stdin_until_quit_and_reports_properties_and_folder) {
  auto run = run_tiny_game({"--tiny-echo-stdin", "--tiny-print-property", "tiny.absent", "--tiny-print-cwd"}, {},
                           "hello\nquit\nlater\n");
  EXPECT_EQ(run.exit_code, 0);
  const std::string cwd = std::filesystem::current_path().string();
  // The child is given no folder of its own, so it reports this process's working directory.
  EXPECT_NE(run.out.find("property: tiny.absent\ncwd: " + cwd + "\nstdin: hello\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("later"), std::string::npos);
}

TEST(TinyGame, refuses_a_malformed_option_value) {
  auto run = run_tiny_game({"--tiny-exit-code", "soon"});
  EXPECT_EQ(run.exit_code, 2);
  // Empty output shows that the bad value is refused before the user line is printed.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tiny game: --tiny-exit-code needs a whole number of at least 0, not \"soon\"\n");
}

}  // namespace
}  // namespace tervane_testkit
