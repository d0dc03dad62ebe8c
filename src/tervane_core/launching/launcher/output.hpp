// The launcher's record of a game's run, `logs/tervane-output.log` in the game folder: two
// heading notes, the session's notes, the game's lines as printed, and an end note. A note is
// "# " and its text. Each launch replaces the file.
//
//   auto file = OutputFile::create(game_folder, heading(record, java.runtime, now));
//   if (file) file->note("signed in offline");
//
// Writes are buffered and reach the file at each `flush` and whenever 64 KiB are waiting (the
// forwarder flushes when the game pauses, so a chatty game costs one write per 64 KiB, not one
// per line). The first failed write silences the file for the rest of the run.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/instances/instance_record.hpp"
#include "tervane_core/java/runtime.hpp"

namespace tervane_core::launching::launcher {

inline constexpr std::string_view output_file_name = "tervane-output.log";
// The previous record's name while the new one is written; a run that never closed leaves it to
// the next.
inline constexpr std::string_view set_aside_name = ".tervane-output.log.old";
// Past this many bytes the game's lines stay out of the file (they still reach the screen).
inline constexpr std::uint64_t output_limit = 33'554'432;
inline constexpr std::string_view cap_note = "The output goes on past 32 MiB; the game's own logs have the rest.";

// "Tervanex 0.2.4 · the game's output from 2025-03-01 18:04:05 +08:00" (local time), then
// "Minecraft 1.21.1 · Fabric 0.16.10 · Java 21.0.4 at /path/bin/java".
std::vector<std::string> heading(const instances::InstanceRecord& record, const java::JavaRuntime& java,
                                 std::chrono::system_clock::time_point now);

class OutputFile {
 public:
  // Creates `<game folder>/logs` and the file in it and writes the heading lines as notes. An
  // older record makes way at once and is removed at the close.
  static std::expected<OutputFile, std::error_code> create(const std::filesystem::path& game_folder,
                                                           const std::vector<std::string>& heading,
                                                           std::uint64_t limit = output_limit);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  ~OutputFile();  // flushes and closes

  // Written even past the cap.
  void note(std::string_view text);
  // One of the game's lines, unless the file is capped; the first line that would pass the
  // limit writes the cap note instead.
  void line(std::string_view text);
  void flush();

  // Bytes waiting for the next `flush`.
  std::size_t buffered() const noexcept { return buffer_.size(); }
  std::uint64_t written() const noexcept { return written_; }
  bool capped() const noexcept { return capped_; }
  bool failed() const noexcept { return failed_; }

 private:
  OutputFile(int fd, std::uint64_t limit) : fd_(fd), limit_(limit) {}
  void append(std::string_view a, std::string_view b);
  void close();

  int fd_ = -1;
  std::filesystem::path set_aside_;  // the previous record, removed at the close
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::uint64_t limit_;
  bool capped_ = false;
  bool failed_ = false;
};

}  // namespace tervane_core::launching::launcher
