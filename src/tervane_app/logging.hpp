// The launcher's log: every accepted record becomes one line on standard error and the same
// line appended to `logs/launcher.log` in the data folder, kept to two generations by size
// (`logs/launcher.1.log` holds the one before).
//
//   logging::install(data_root);                        // once, before any thread starts
//   logging::logger("tervanex")->info("Tervanex {} starting", version);
//
// A line: local time with milliseconds and UTC offset, the level padded to five, the target (the
// logger's name), ": " and the message ("2026-03-01 09:05:07.042 +01:00 INFO  tervanex: ...");
// line breaks inside a record are written as "\n" and "\r".
// Records of the program's own targets (names starting with "tervane") are kept from Info up,
// every other target's from Warn up. The log never reports a failure of its own: a folder or
// file it cannot write leaves the lines on standard error only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/sinks/sink.h>

namespace spdlog {
class logger;
}

namespace tervane_app::logging {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

inline constexpr std::uint64_t rotation_limit = 1'048'576;

// Whether a record of that level and target is written.
bool accepted(Level level, std::string_view target);

// "2026-03-01 09:05:07.042 +01:00 INFO  tervanex: message\n", in local time.
std::string format_line(std::chrono::system_clock::time_point when, Level level, std::string_view target,
                        std::string_view message);

// The one sink every logger of the process writes through.
class FileLog final : public spdlog::sinks::sink {
 public:
  // `error_output` is the descriptor standard error's copy goes to (tests pass another).
  FileLog(std::filesystem::path path, std::filesystem::path previous, int error_output = 2);
  ~FileLog() override;

  void log(const spdlog::details::log_msg& message) override;
  void flush() override {}
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

  // Writes one record as `log` does.
  void write(Level level, std::string_view target, std::string_view message);

 private:
  void append(const std::string& line);

  std::filesystem::path path_;
  std::filesystem::path previous_;
  int error_output_;
  // The open file and the bytes it holds as far as this process knows; the lock keeps the
  // file's lines whole and the count exact.
  std::mutex mutex_;
  int file_ = -1;            // guarded by mutex_
  std::uint64_t written_ = 0;  // guarded by mutex_
};

// Installs the file log of the data root as the process's log, with Info as the lowest level
// any logger passes on. A second call changes nothing.
void install(const std::filesystem::path& data_root);

// The logger of a target, made on first use with the installed sink.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

}  // namespace tervane_app::logging
