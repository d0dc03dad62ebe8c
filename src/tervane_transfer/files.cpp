#include "tervane_transfer/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace tervane_transfer {
namespace fs = std::filesystem;
namespace {

std::atomic<std::uint64_t> backup_sequence{0};

// The most bytes a name ".{name}.tervane.{pid}.{n}{ending}" leaves to `name`, whatever `n` is.
std::size_t room_beside(std::string_view ending) {
  constexpr std::size_t sequence_digits = 20;
  const std::size_t fixed = std::string_view(".").size() + std::string_view(".tervane.").size() +
                            std::to_string(::getpid()).size() + 1 + sequence_digits + ending.size();
  return longest_file_name - fixed;
}

// An unnamed file is named through its descriptor's link in /proc, so none is made without it.
bool can_name_unnamed_files() {
#if defined(O_TMPFILE)
  static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
  return proc;
#else
  return false;
#endif
}

// Set once linking a descriptor itself (AT_EMPTY_PATH) was refused where its link in /proc was
// not: older kernels keep the former to privileged callers, and answer it with ENOENT.
std::atomic<bool> empty_path_refused{false};

// linkat's error, or none.
std::error_code link_descriptor(const OutputFile& file, const fs::path& path) {
#if defined(AT_EMPTY_PATH)
  if (!empty_path_refused.load(std::memory_order_relaxed)) {
    // No walk through /proc where the kernel allows it.
    if (::linkat(file.descriptor(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return {};
    if (errno != ENOENT) return tervane_io::last_error();
  }
#endif
  // A missing folder also gives ENOENT: only a link that works this way tells of a refusal.
  const std::string link = "/proc/self/fd/" + std::to_string(file.descriptor());
  if (::linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return tervane_io::last_error();
  empty_path_refused.store(true, std::memory_order_relaxed);
  return {};
}

// Writes the bytes of `file` from its start to a new file at `path` in a folder that is there:
// the unnamed file's own folder, which a copy does not make again. Whatever had the name goes
// first and the new file is made exclusively, so a link left there (a symbolic one, or a second
// name of someone else's file) is replaced, never written through.
std::error_code copy_descriptor(const OutputFile& file, const fs::path& path) {
  auto opened = tervane_io::Descriptor::replace(path);
  if (!opened) return opened.error();
  OutputFile copy(std::move(*opened));
  std::vector<std::uint8_t> buffer(std::size_t{256} << 10);
  for (off_t offset = 0;;) {
    const ssize_t read = ::pread(file.descriptor(), buffer.data(), buffer.size(), offset);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return tervane_io::last_error();
    if (read == 0) break;
    if (auto error = copy.write_all(std::span(buffer.data(), static_cast<std::size_t>(read)))) return error;
    offset += read;
  }
  return copy.close();
}

}  // namespace

std::optional<OutputFile> create_unnamed_file(const fs::path& beside) {
#if defined(O_TMPFILE)
  if (!can_name_unnamed_files()) return std::nullopt;
  // The folder as text, as the call takes it: a path of its own would be split up for nothing.
  const std::string& text = beside.native();
  const std::size_t slash = text.rfind('/');
  const std::string where = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  const auto open = [&] { return ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); };
  int fd = open();
  if (fd < 0 && errno == ENOENT) {
    std::error_code code;
    fs::create_directories(where, code);
    if (!code) fd = open();
  }
  // Any other refusal (a file system without such files among them) is the named file's to report.
  if (fd < 0) return std::nullopt;
  return OutputFile(fd);
#else
  (void)beside;
  return std::nullopt;
#endif
}

std::error_code name_unnamed_file(const OutputFile& file, const fs::path& path) {
  auto error = link_descriptor(file, path);
  if (error == std::errc::file_exists) {
    if (::unlink(path.c_str()) != 0) return tervane_io::last_error();
    error = link_descriptor(file, path);
  }
  if (!error) return {};
  // A system that refuses the link (a sandbox's rule on links, a file system's limit) still
  // takes a copy of the bytes under the name.
  return copy_descriptor(file, path);
}

std::expected<void, TransferError> publish_unnamed_file(OutputFile file, const fs::path& temporary,
                                                        const fs::path& destination, const std::string& closing) {
  auto error = link_descriptor(file, destination);
  if (!error) {
    // The name came from nothing: a failed close takes it back, leaving nothing as before.
    if (auto closed = file.close()) {
      ::unlink(destination.c_str());
      return std::unexpected(file_system_error(closing, temporary, closed));
    }
    return {};
  }
  // A file or a folder is in the way, or the link was refused: the bytes take the temporary's
  // name and replace the destination by one rename, as for a named download.
  if (auto named = name_unnamed_file(file, temporary)) {
    return std::unexpected(file_system_error("publish verified file", destination, named));
  }
  if (auto closed = file.close()) return std::unexpected(file_system_error(closing, temporary, closed));
  return publish_temporary(temporary, destination);
}

ContentHasher ContentHasher::for_digest(const ContentDigest& digest) { return for_kind(digest.kind); }

ContentHasher ContentHasher::for_kind(ContentDigest::Kind kind) {
  return ContentHasher(tervane_io::Hasher(kind == ContentDigest::Kind::Sha1 ? tervane_io::DigestKind::Sha1
                                                                            : tervane_io::DigestKind::Sha256));
}

TransferError file_system_error(std::string operation, fs::path path, const std::error_code& error) {
  return TransferError::file_system(std::move(operation), std::move(path), error.message());
}

TransferError file_system_error(const tervane_io::Error& error) {
  return TransferError::file_system(error.operation, error.path, error.reason());
}

std::string name_within(std::string_view name, std::size_t room) {
  if (name.size() <= room) return std::string(name);
  constexpr std::size_t digest_digits = 16;
  auto hasher = ContentHasher::for_kind(ContentDigest::Kind::Sha256);
  hasher.update(name);
  const std::string digest = std::move(hasher).finish_hex().substr(0, digest_digits);
  std::size_t kept = room - 1 - digest_digits;
  while (kept > 0 && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) --kept;
  std::string out(name.substr(0, kept));
  out += '.';
  out += digest;
  return out;
}

std::expected<TemporaryFile, TransferError> create_temporary_sibling(const fs::path& destination) {
  // A name the temporary's additions would take past the limit can never be made: a stand-in
  // with a shortened name in the same folder gives the temporary its name.
  const std::string name = tervane_io::destination_file_name(destination);
  const std::string fitting = name_within(name, room_beside(".part"));
  const bool stand_in = fitting != name;
  auto created = tervane_io::create_temporary_sibling(stand_in ? tervane_io::destination_folder(destination) / fitting
                                                               : destination);
  if (!created) {
    if (stand_in && created.error().operation == "create unique temporary file") created.error().path = destination;
    return std::unexpected(file_system_error(created.error()));
  }
  return std::move(*created);
}

std::expected<bool, TransferError> verify_file(const fs::path& path, std::optional<std::uint64_t> expected_size,
                                               const std::optional<ContentDigest>& expected_digest) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    return std::unexpected(file_system_error("inspect", path, tervane_io::last_error()));
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (expected_size && static_cast<std::uint64_t>(info.st_size) != *expected_size) return false;
  if (!expected_digest) return true;

  auto hasher = ContentHasher::for_digest(*expected_digest);
  if (auto hashed = tervane_io::hash_file(path, hasher.hasher()); !hashed) {
    return std::unexpected(file_system_error(hashed.error()));
  }
  return std::move(hasher).finish_hex() == expected_digest->hex;
}

std::expected<void, TransferError> publish_temporary(const fs::path& temporary, const fs::path& destination) {
  // A download has flushed its bytes before it verified them.
  auto published = tervane_io::publish(temporary, destination, {.flush_data = false});
  if (published) return {};
  struct stat info {};
  if (::lstat(destination.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::unexpected(file_system_error(published.error()));
  }
  // A folder where the file belongs (an unpacked jar, a tool's leftover) would block every
  // repair for ever. It is moved aside, the file takes its place, and only then is it removed;
  // when the file cannot take its place, the folder is put back.
  const fs::path backup =
      tervane_io::destination_folder(destination) /
      ("." + name_within(tervane_io::destination_file_name(destination), room_beside(".backup")) + ".tervane." +
       std::to_string(::getpid()) + "." + std::to_string(backup_sequence.fetch_add(1)) + ".backup");
  if (::rename(destination.c_str(), backup.c_str()) != 0) {
    return std::unexpected(file_system_error("stage previous destination", destination, tervane_io::last_error()));
  }
  if (auto again = tervane_io::publish(temporary, destination, {.flush_data = false}); !again) {
    ::rename(backup.c_str(), destination.c_str());
    return std::unexpected(file_system_error(again.error()));
  }
  // The verified file is in place: a folder that will not go is a leftover, not a failed download.
  std::error_code ignored;
  fs::remove_all(backup, ignored);
  return {};
}

std::expected<void, TransferError> copy_verified_candidate(const fs::path& candidate, const fs::path& destination,
                                                           std::optional<std::uint64_t> expected_size,
                                                           const std::optional<ContentDigest>& expected_digest) {
  auto temporary = create_temporary_sibling(destination);
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  auto result = [&]() -> std::expected<void, TransferError> {
    temporary->file.close();
    std::error_code code;
    fs::copy_file(candidate, temporary->path, fs::copy_options::overwrite_existing, code);
    if (code) return std::unexpected(file_system_error("copy cache candidate", candidate, code));
    // As for downloads: without a digest the copy must be on disk before the rename publishes
    // it, or a crash right after the rename could leave an empty file that later passes as
    // present. With one, every later use verifies the file, so a torn copy is made again.
    if (!expected_digest) {
      auto copy = OutputFile::open(temporary->path, false);
      if (!copy) return std::unexpected(file_system_error("copy cache candidate", candidate, copy.error()));
      if (auto error = copy->sync())
        return std::unexpected(file_system_error("copy cache candidate", candidate, error));
      if (auto error = copy->close())
        return std::unexpected(file_system_error("copy cache candidate", candidate, error));
    }
    auto verified = verify_file(temporary->path, expected_size, expected_digest);
    if (!verified) return std::unexpected(std::move(verified.error()));
    if (!*verified) {
      return std::unexpected(
          TransferError::file_system("copy cache candidate", candidate, "the copy does not match the request"));
    }
    return publish_temporary(temporary->path, destination);
  }();
  if (!result) {
    std::error_code ignored;
    fs::remove(temporary->path, ignored);
  }
  return result;
}

}  // namespace tervane_transfer
