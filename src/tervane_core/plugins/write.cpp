/*
 * Replaces and removes files only while they still match the version the caller read, and first
 * stores the old bytes as a numbered backup. A write takes the target's mutex, reads the current
 * file through one descriptor, compares it, backs up those same bytes, then fills a temporary and
 * renames it over the target. The backup step picks the file's folder, claims it if its name was
 * shortened, sweeps leftovers, chooses a number above the existing ones and prunes the oldest. An
 * error before the final rename leaves the target as it was.
 */
#include "tervane_core/plugins/write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/leftovers.hpp"
#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::plugins::write {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to run straight after the call that failed, before a cleanup call can
// overwrite it.
std::error_code last_error() { return {errno, std::generic_category()}; }

// Turns a file time into milliseconds within 0 and the largest 64-bit value: 2 s and 5,000,000 ns
// give 2005, and a time before 1970 gives 0.
std::int64_t saturating_millis(std::int64_t seconds, std::int64_t nanos) {
  if (seconds < 0) return 0;
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  // Leaves room for the up to 999 ms that the nanoseconds add, so the sum below cannot overflow.
  if (seconds > (max - 999) / 1000) return max;
  return seconds * 1000 + nanos / 1'000'000;
}

std::int64_t now_millis() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  if (nanos < 0) return 0;
  return nanos / 1'000'000;
}

// Writers of one target take turns; the entries live as long as someone holds them.
std::shared_ptr<tervane_runtime::Mutex> target_mutex(const fs::path& target) {
  static tervane_runtime::Mutex guard;
  static std::map<std::string, std::weak_ptr<tervane_runtime::Mutex>> mutexes TERVANE_GUARDED_BY(guard);
  tervane_runtime::MutexLock lock(guard);
  // Normalising is purely textual, so "cfg/./a.json" and "cfg/a.json" share one mutex without
  // touching the file system.
  auto key = target.lexically_normal().string();
  if (auto existing = mutexes[key].lock()) return existing;
  // Entries whose last holder is gone are dropped whenever a new one is made, which keeps the map
  // from growing with every path ever written. The empty entry that the lookup above just added
  // goes too and is set again below.
  std::erase_if(mutexes, [](const auto& item) { return item.second.expired(); });
  auto created = std::make_shared<tervane_runtime::Mutex>();
  mutexes[key] = created;
  return created;
}

// The process id keeps two processes apart and the counter keeps the calls within one apart,
// giving for example ".42.0" and then ".42.1". is_abandoned_backup reads the process id back out
// of this form, so the two must change together.
std::string unique_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  return "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
}

// One write may take only part of the bytes, so the loop goes on from where the last one stopped.
// A call interrupted by a signal is simply repeated.
std::error_code write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Reads a file name as a backup number; a name that is not a whole signed 64-bit number, such as
// "name" or a dot-named temporary, gives none and so is neither counted nor pruned.
std::optional<std::int64_t> backup_number(std::string_view name) {
  if (!tervane_text::is_valid_utf8(name) || name.empty()) return std::nullopt;
  bool negative = false;
  if (name.front() == '+' || name.front() == '-') {
    negative = name.front() == '-';
    name.remove_prefix(1);
  }
  if (name.empty() || name.size() > 19) return std::nullopt;
  // Accumulated negatively so that the smallest value fits too.
  std::int64_t value = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checks before multiplying. With digit 8 the bound is -922337203685477580, which still allows
    // the smallest value; with digit 9 it is one closer to zero, so the same prefix is refused.
    if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The smallest value has no positive counterpart, so without a minus sign it is out of range.
    if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    value = -value;
  }
  return value;
}

// File names longer than this are refused by the usual file systems.
constexpr std::size_t name_limit = 255;
// A shortened folder name keeps this much of the file's path, then '~' and a digest.
constexpr std::size_t shortened_prefix = 96;
// With the prefix and '~' a shortened name has at most 96 + 1 + 32 = 129 bytes, well within the
// limit.
constexpr std::size_t digest_characters = 32;

std::string folded(std::string_view name) {
  std::string folder;
  for (char c : name) {
    if (c == '/' || c == '\\') {
      folder += "__";
    } else {
      folder += c;
    }
  }
  return folder;
}

// A missing file, a failed read and text that is not UTF-8 all give none; claim_folder tells an
// absent file from an unusable one with a check of its own.
std::optional<std::string> read_kept_name(const fs::path& folder) {
  auto text = tervane_io::read_whole_file(folder / std::string(backup_name_file));
  if (!text || !*text || !tervane_text::is_valid_utf8(**text)) return std::nullopt;
  return std::move(**text);
}

// A shortened folder names its file in `backup_name_file`; a folder that names another file
// (two paths whose shortened names meet) is not used.
PluginResult<void> claim_folder(const fs::path& folder, std::string_view name) {
  // backup_folder returns the folded name unchanged when it fits, so any difference means the name
  // was shortened.
  const bool shortened = folder.filename().string() != folded(name);
  auto kept = read_kept_name(folder);
  if (kept) {
    if (*kept == name) return {};
    return std::unexpected(unavailable("backup folder " + folder.string() + " belongs to " + *kept));
  }
  if (!shortened) return {};
  std::error_code error;
  // The name file is there but could not be read as a name, so its owner is unknown and the folder
  // is refused rather than taken over.
  if (fs::exists(folder / std::string(backup_name_file), error)) {
    return std::unexpected(unavailable("backup folder " + folder.string() + " belongs to another file"));
  }
  // Written aside and renamed when complete, so a name file cut short never stands as the folder's
  // owner.
  const auto file = folder / (std::string(backup_name_file) + ".tmp" + unique_suffix());
  auto out = tervane_io::Descriptor::open(file, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (!out) return std::unexpected(io_error("back up to", file, out.error()));
  const Bytes text(name.begin(), name.end());
  if (auto failed = write_all(out->get(), text); failed || ::fsync(out->get()) != 0) {
    const auto cause = failed ? failed : last_error();
    fs::remove(file, error);
    return std::unexpected(io_error("back up to", file, cause));
  }
  fs::rename(file, folder / std::string(backup_name_file), error);
  if (error) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return std::unexpected(io_error("back up to", folder / std::string(backup_name_file), error));
  }
  return {};
}

// ".{stamp}.{pid}.{n}.part": a backup being written, left behind when its process has ended.
bool is_abandoned_backup(std::string_view name) {
  if (!name.starts_with('.') || !name.ends_with(".part")) return false;
  // Drops the leading dot and the five characters of ".part": ".1700.42.0.part" leaves
  // "1700.42.0", whose middle part 42 is the process id.
  std::string_view numbers = name.substr(1, name.size() - 1 - 5);
  std::string_view parts[3];
  for (std::size_t i = 0; i < 3; ++i) {
    // The third part takes all that remains, so a fourth number would leave a dot in it and fail
    // the digit check.
    const auto dot = i < 2 ? numbers.find('.') : std::string_view::npos;
    if (i < 2 && dot == std::string_view::npos) return false;
    parts[i] = numbers.substr(0, dot);
    if (parts[i].empty() || !std::ranges::all_of(parts[i], [](char c) { return c >= '0' && c <= '9'; })) return false;
    if (dot != std::string_view::npos) numbers.remove_prefix(dot + 1);
  }
  // Eighteen digits fit a 64-bit long, so the conversion below cannot throw for being out of
  // range.
  if (parts[1].size() > 18) return false;
  // A running process may still be writing its file, and that includes other threads of this one,
  // so only files of ended processes count.
  return !tervane_io::process_alive(std::stol(std::string(parts[1])));
}

// Keeps `bytes` (the version just checked) as the file's next backup.
PluginResult<fs::path> backup_bytes(const Bytes& bytes, std::string_view name, const fs::path& backups,
                                    std::optional<std::size_t> keep) {
  const auto folder = backup_folder(backups, name);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(io_error("create backup folder", folder, error));
  if (auto claimed = claim_folder(folder, name); !claimed) return std::unexpected(claimed.error());
  // Whole copies that killed backups left under a dot name go before this one adds its own.
  tervane_io::sweep_leftovers(folder, is_abandoned_backup);
  fs::directory_iterator it(folder, error);
  if (error) return std::unexpected(io_error("read backup folder", folder, error));
  std::vector<std::pair<std::int64_t, fs::path>> existing;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    if (auto number = backup_number(it->path().filename().string())) existing.emplace_back(*number, it->path());
  }
  // Pairs sort by number first, which puts the oldest backup at the front and the greatest number
  // at the back.
  std::ranges::sort(existing);
  std::int64_t number = now_millis();
  if (!existing.empty()) {
    const auto greatest = existing.back().first;
    // Checked before adding one, which would overflow. The error stops the caller's write or
    // removal before the target is touched.
    if (greatest == std::numeric_limits<std::int64_t>::max()) {
      return std::unexpected(unavailable("backup timestamp overflow"));
    }
    // The clock alone is not enough, since it may step back or two backups may fall in one
    // millisecond. With a greatest of 5000 and a clock at 4000 the new number is 5001.
    number = std::max(number, greatest + 1);
  }
  const auto file = folder / std::to_string(number);
  // Written under a dot name and renamed once whole: a numbered file is always a whole backup,
  // never one cut short by a kill that a restore would then put in the file's place.
  const auto temporary = folder / ("." + std::to_string(number) + unique_suffix() + ".part");
  auto out = tervane_io::Descriptor::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (!out) return std::unexpected(io_error("back up to", temporary, out.error()));
  if (auto failed = write_all(out->get(), bytes); failed || ::fsync(out->get()) != 0) {
    // errno holds the cause only when the sync was what failed; it is taken before the removal
    // below can change it.
    const auto cause = failed ? failed : last_error();
    fs::remove(temporary, error);
    return std::unexpected(io_error("back up to", temporary, cause));
  }
  // Closed explicitly because closing can still report a failed write, and that must be known
  // before the file gets its number.
  if (auto closed = out->close()) {
    fs::remove(temporary, error);
    return std::unexpected(io_error("back up to", temporary, closed));
  }
  fs::rename(temporary, file, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return std::unexpected(io_error("back up to", file, error));
  }
  // The new backup counts towards `keep`: ten existing ones plus this one with a `keep` of 10
  // delete exactly the oldest. A failed delete is ignored, as the new backup is already in place.
  existing.emplace_back(number, file);
  if (keep && existing.size() > *keep) {
    for (std::size_t i = 0; i < existing.size() - *keep; ++i) fs::remove(existing[i].second, error);
  }
  return file;
}

// Compares the whole FileInfo, so a file rewritten with the same bytes but another modification
// time is a different version.
bool same_version(const FileInfo& seen, const FileInfo& now) { return seen == now; }

}  // namespace

PluginError io_error(std::string_view action, const fs::path& path, std::error_code error) {
  return PluginError::unavailable(std::string(action) + " " + path.string() + ": " + error.message());
}

PluginError unavailable(std::string message) { return PluginError::unavailable(std::move(message)); }

fs::path backup_folder(const fs::path& backups, std::string_view name) {
  std::string folder = folded(name);
  if (folder.size() <= name_limit) return backups / folder;
  // The byte at the cut is the first one dropped. While it is a UTF-8 continuation byte the cut
  // moves back, so a three-byte character at bytes 94 to 96 is left out whole and the prefix ends
  // at 94.
  std::size_t cut = shortened_prefix;
  while (cut > 0 && (static_cast<unsigned char>(folder[cut]) & 0xC0) == 0x80) --cut;
  folder.resize(cut);
  folder += '~';
  // The digest is taken over the name as given, not the folded one, so long names that share a
  // prefix, or differ only in "/" against "\", still get different folders.
  folder += tervane_io::digest_hex(tervane_io::DigestKind::Sha256, name).substr(0, digest_characters);
  return backups / folder;
}

std::optional<std::string> kept_name(const fs::path& folder) { return read_kept_name(folder); }

PluginResult<FileRead> describe_open(int descriptor, const fs::path& path) {
  FileRead read;
  std::vector<std::uint8_t> chunk(1 << 16);
  std::uint64_t offset = 0;
  for (;;) {
    // Reads at explicit offsets from 0, so the descriptor's own position neither matters nor
    // moves.
    const auto n = ::pread(descriptor, chunk.data(), chunk.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(io_error("read", path, last_error()));
    }
    if (n == 0) break;
    read.bytes.insert(read.bytes.end(), chunk.begin(), chunk.begin() + n);
    offset += static_cast<std::uint64_t>(n);
  }
  struct ::stat status {};
  if (::fstat(descriptor, &status) != 0) return std::unexpected(io_error("stat", path, last_error()));
  // The length counts the bytes actually read, so it always belongs to the same content as the
  // digest, whatever size the file system reports.
  read.info.len = read.bytes.size();
  read.info.modified_ms = saturating_millis(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  read.info.sha256 = tervane_io::digest_hex(tervane_io::DigestKind::Sha256, read.bytes);
  return read;
}

PluginResult<FileRead> describe(const fs::path& path) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; with it the open returns and
  // the positioned read fails instead.
  auto in = tervane_io::Descriptor::open(path, O_RDONLY | O_NONBLOCK);
  if (!in) return std::unexpected(io_error("read", path, in.error()));
  return describe_open(in->get(), path);
}

PluginResult<std::optional<fs::path>> write_checked_in(const tervane_io::Descriptor& folder, const fs::path& target,
                                                       std::string_view name, const Bytes& bytes,
                                                       const std::optional<FileInfo>& expected, const fs::path& backups,
                                                       std::optional<std::size_t> keep) {
  const auto file_name = target.filename().string();
  // Held until the function returns, so the comparison, the backup and the rename are one turn.
  // The shared pointer is declared before the lock and therefore outlives it.
  const auto turn = target_mutex(target);
  tervane_runtime::MutexLock lock(*turn);

  std::optional<fs::path> made;
  std::optional<mode_t> mode;
  // Opened relative to the folder's descriptor, so the file is looked up in that very folder even
  // if its path now leads elsewhere. A symbolic link as the last name fails with ELOOP and is
  // refused below.
  const int current = ::openat(folder.get(), file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (current < 0) {
    const int error = errno;
    if (error == ELOOP) return std::unexpected(PluginError::permission_denied());
    // A file that is there but cannot be opened is never replaced unseen.
    if (error != ENOENT) {
      if (!expected) return std::unexpected(unavailable(std::string(conflict)));
      return std::unexpected(io_error("read", target, {error, std::generic_category()}));
    }
    // The caller read a version, but the file has gone since.
    if (expected) return std::unexpected(unavailable(std::string(conflict)));
  } else {
    tervane_io::Descriptor held(current);
    if (!expected) return std::unexpected(unavailable(std::string(conflict)));
    auto seen = describe_open(held.get(), target);
    if (!seen) return std::unexpected(seen.error());
    if (!same_version(*expected, seen->info)) return std::unexpected(unavailable(std::string(conflict)));
    struct ::stat status {};
    // Taken from the descriptor whose content was just compared, so the new file inherits the
    // permissions of exactly that version.
    if (::fstat(held.get(), &status) == 0) mode = status.st_mode & 07777;
    // Backs up the bytes already compared instead of reading again, so the backup is the version
    // the caller expected. If it fails, the target stays untouched.
    auto kept = backup_bytes(seen->bytes, name, backups, keep);
    if (!kept) return std::unexpected(kept.error());
    made = std::move(*kept);
  }

  if (!tervane_text::is_valid_utf8(file_name)) return std::unexpected(PluginError::invalid("bad file name"));
  const auto temporary_name = file_name + ".tervane-tmp" + unique_suffix();
  const auto temporary = target.parent_path() / temporary_name;
  const int fd = ::openat(folder.get(), temporary_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode.value_or(0644));
  if (fd < 0) return std::unexpected(io_error("create file", temporary, last_error()));
  tervane_io::Descriptor out(fd);
  // Used for each failure once the temporary exists, so an unsuccessful write does not leave it
  // beside the target.
  auto fail = [&](PluginError error) -> PluginResult<std::optional<fs::path>> {
    (void)out.close();
    ::unlinkat(folder.get(), temporary_name.c_str(), 0);
    return std::unexpected(std::move(error));
  };
  // The mode given at creation is narrowed by the process's umask; this sets the old file's bits
  // exactly.
  if (mode) (void)::fchmod(out.get(), *mode);
  if (auto failed = write_all(out.get(), bytes)) return fail(io_error("write file", temporary, failed));
  if (::fsync(out.get()) != 0) return fail(io_error("write file", temporary, last_error()));
  if (auto failed = out.close()) return fail(io_error("write file", temporary, failed));
  // Both names are relative to the same open folder, and the rename swaps the content in one step:
  // a reader sees the old file or the new one, never a part.
  if (::renameat(folder.get(), temporary_name.c_str(), folder.get(), file_name.c_str()) != 0) {
    return fail(io_error("replace file", target, last_error()));
  }
  (void)::fsync(folder.get());  // the rename survives a power cut; a failure here loses nothing yet
  return made;
}

PluginResult<std::optional<fs::path>> write_checked_keeping(const fs::path& target, std::string_view name,
                                                            const Bytes& bytes, const std::optional<FileInfo>& expected,
                                                            const fs::path& backups, std::optional<std::size_t> keep) {
  const auto parent = target.parent_path();
  // Refuses a bare "a.json", which names no folder to open, and "cfg/", which names no file.
  if (parent.empty() || !target.has_filename()) return std::unexpected(PluginError::invalid("no parent directory"));
  auto folder = tervane_io::Descriptor::open(parent, O_RDONLY | O_DIRECTORY);
  if (!folder) {
    // An expected version cannot be confirmed when its folder does not open, so this is a conflict
    // and no folder is made.
    if (expected) return std::unexpected(unavailable(std::string(conflict)));
    std::error_code error;
    fs::create_directories(parent, error);
    if (error) return std::unexpected(io_error("create folder", parent, error));
    folder = tervane_io::Descriptor::open(parent, O_RDONLY | O_DIRECTORY);
    if (!folder) return std::unexpected(io_error("create folder", parent, folder.error()));
  }
  return write_checked_in(*folder, target, name, bytes, expected, backups, keep);
}

PluginResult<fs::path> remove_checked_keeping(const fs::path& target, std::string_view name, const FileInfo& expected,
                                              const fs::path& backups) {
  const auto turn = target_mutex(target);
  tervane_runtime::MutexLock lock(*turn);
  auto seen = describe(target);
  // A file that can no longer be read counts as changed, just like one with another version.
  if (!seen || !same_version(expected, seen->info)) return std::unexpected(unavailable(std::string(conflict)));
  // Backed up before the removal, so a failure here keeps the file, and a failed removal merely
  // leaves an extra backup.
  auto kept = backup_bytes(seen->bytes, name, backups, std::nullopt);
  if (!kept) return kept;
  std::error_code error;
  // Removing a file that is already gone gives false without an error code, so that case is
  // reported as "no such file".
  if (!fs::remove(target, error) || error) {
    return std::unexpected(
        io_error("remove file", target, error ? error : std::make_error_code(std::errc::no_such_file_or_directory)));
  }
  return kept;
}

PluginResult<fs::path> backup(const fs::path& target, std::string_view name, const fs::path& backups,
                              std::optional<std::size_t> keep) {
  // There is no expected version to compare: whatever the file holds now is what gets kept.
  auto seen = describe(target);
  if (!seen) return std::unexpected(seen.error());
  return backup_bytes(seen->bytes, name, backups, keep);
}

}  // namespace tervane_core::plugins::write
