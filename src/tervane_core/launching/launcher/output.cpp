#include "tervane_core/launching/launcher/output.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_core/version.hpp"
#include "tervane_io/descriptor.hpp"
#include "tervane_minecraft/launch.hpp"

namespace tervane_core::launching::launcher {

namespace fs = std::filesystem;

namespace {

// Buffered bytes past this go out at once, so a batch never holds much in memory.
constexpr std::size_t flush_threshold = 64 * 1024;

std::string local_stamp(std::chrono::system_clock::time_point now) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  long offset = local.tm_gmtoff;
  const char sign = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  return fmt::format("{} {}{:02}:{:02}", text, sign, offset / 3600, offset / 60 % 60);
}

}  // namespace

std::vector<std::string> heading(const instances::InstanceRecord& record, const java::JavaRuntime& java,
                                 std::chrono::system_clock::time_point now) {
  std::string game = fmt::format("Minecraft {}", record.game_version);
  if (record.loader != instances::Loader::Vanilla && record.loader_version)
    game = fmt::format("{} · {} {}", game, instances::display_name(record.loader), *record.loader_version);
  return {
      fmt::format("{} {} · the game's output from {}", launcher_name, launcher_version, local_stamp(now)),
      fmt::format("{} · Java {} at {}", game, java.version, tervane_minecraft::path_text(java.java)),
  };
}

std::expected<OutputFile, std::error_code> OutputFile::create(const fs::path& game_folder,
                                                              const std::vector<std::string>& heading,
                                                              std::uint64_t limit) {
  std::error_code ec;
  const auto logs = game_folder / "logs";
  fs::create_directories(logs, ec);
  if (ec) return std::unexpected(ec);
  const auto path = logs / output_file_name;
  // The old record goes and a new file takes its name: truncating through a link left there by
  // something in the game folder (a symbolic one, or a second name) would empty another file.
  // Freeing a long record's blocks takes milliseconds, so it steps aside under a hidden name
  // and goes once the game has ended, not before the game starts.
  auto aside = logs / set_aside_name;
  struct stat found {};
  // A folder at the name is no record: it stays, and the file cannot be made.
  if (::lstat(path.c_str(), &found) != 0 || S_ISDIR(found.st_mode) || ::rename(path.c_str(), aside.c_str()) != 0)
    aside.clear();
  auto made = tervane_io::Descriptor::replace(path);
  if (!made) {
    if (!aside.empty()) ::unlink(aside.c_str());
    return std::unexpected(made.error());
  }
  OutputFile file(made->release(), limit);
  file.set_aside_ = std::move(aside);
  for (const auto& line : heading) file.note(line);
  file.flush();
  return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      set_aside_(std::exchange(other.set_aside_, {})),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      limit_(other.limit_),
      capped_(other.capped_),
      failed_(other.failed_) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    set_aside_ = std::exchange(other.set_aside_, {});
    buffer_ = std::move(other.buffer_);
    written_ = other.written_;
    limit_ = other.limit_;
    capped_ = other.capped_;
    failed_ = other.failed_;
  }
  return *this;
}

OutputFile::~OutputFile() { close(); }

void OutputFile::close() {
  if (fd_ < 0) return;
  flush();
  ::close(fd_);
  fd_ = -1;
  if (!set_aside_.empty()) ::unlink(set_aside_.c_str());
  set_aside_.clear();
}

void OutputFile::append(std::string_view a, std::string_view b) {
  if (failed_) return;
  buffer_.append(a);
  buffer_.append(b);
  buffer_ += '\n';
  written_ += a.size() + b.size() + 1;
  if (buffer_.size() >= flush_threshold) flush();
}

void OutputFile::note(std::string_view text) { append("# ", text); }

void OutputFile::line(std::string_view text) {
  if (capped_) return;
  if (written_ + text.size() + 1 > limit_) {
    capped_ = true;
    note(cap_note);
    return;
  }
  append(text, {});
}

void OutputFile::flush() {
  std::string_view rest = buffer_;
  while (!rest.empty() && !failed_ && fd_ >= 0) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  buffer_.clear();
}

}  // namespace tervane_core::launching::launcher
