#include "tervane_transfer/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tervane_transfer/detail/lossy_utf8.hpp"

namespace tervane_transfer {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t read_size = 65536;
constexpr int temporary_tries = 128;

std::atomic<std::uint64_t> temporary_file_sequence{0};

std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

}  // namespace

struct ContentHasher::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

ContentHasher::ContentHasher(std::unique_ptr<State> state) : state_(std::move(state)) {}
ContentHasher::ContentHasher(ContentHasher&&) noexcept = default;
ContentHasher& ContentHasher::operator=(ContentHasher&&) noexcept = default;
ContentHasher::~ContentHasher() = default;

ContentHasher ContentHasher::for_digest(const ContentDigest& digest) { return for_kind(digest.kind); }

ContentHasher ContentHasher::for_kind(ContentDigest::Kind kind) {
  auto state = std::make_unique<State>();
  EVP_DigestInit_ex(state->context, kind == ContentDigest::Kind::Sha1 ? EVP_sha1() : EVP_sha256(), nullptr);
  return ContentHasher(std::move(state));
}

void ContentHasher::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

void ContentHasher::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string ContentHasher::finish_hex() && {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->context, digest.data(), &length);
  return encode_lower_hex(std::span(digest.data(), length));
}

std::string encode_lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const auto byte : bytes) {
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
  }
  return text;
}

TransferError file_system_error(std::string operation, fs::path path, const std::error_code& error) {
  return TransferError::file_system(std::move(operation), std::move(path), error.message());
}

OutputFile::OutputFile(OutputFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OutputFile::~OutputFile() { close(); }

std::expected<OutputFile, std::error_code> OutputFile::open(const fs::path& path, bool truncate) {
  std::error_code code;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), code);
    if (code) return std::unexpected(code);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0) return std::unexpected(last_error());
  return OutputFile(fd);
}

std::error_code OutputFile::write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code OutputFile::write_all_at(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return {};
}

std::error_code OutputFile::set_length(std::uint64_t length) {
  return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 ? std::error_code{} : last_error();
}

std::error_code OutputFile::seek(std::uint64_t offset) {
  return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0 ? std::error_code{} : last_error();
}

std::error_code OutputFile::sync() {
  for (;;) {
    if (::fdatasync(fd_) == 0) return {};
    if (errno != EINTR) return last_error();
  }
}

void OutputFile::start_writeback([[maybe_unused]] std::uint64_t offset, [[maybe_unused]] std::uint64_t length) {
#ifdef __linux__
  (void)::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#endif
}

std::error_code OutputFile::close() {
  if (fd_ < 0) return {};
  const int fd = std::exchange(fd_, -1);
  return ::close(fd) == 0 ? std::error_code{} : last_error();
}

std::string destination_file_name(const fs::path& destination) {
  const auto name = destination.filename().native();
  if (name.empty() || name == "." || name == ".." || !detail::is_valid_utf8(name)) return "download";
  return name;
}

fs::path destination_folder(const fs::path& destination) {
  if (!destination.has_relative_path()) return {};
  return destination.parent_path();
}

std::expected<TemporaryFile, TransferError> create_temporary_sibling(const fs::path& destination) {
  const fs::path folder = destination_folder(destination);
  std::error_code code;
  if (!folder.empty()) fs::create_directories(folder, code);
  if (code) return std::unexpected(file_system_error("create destination directory", folder, code));
  const std::string name = destination_file_name(destination);
  for (int i = 0; i < temporary_tries; ++i) {
    const auto sequence = temporary_file_sequence.fetch_add(1);
    const fs::path path = folder / fmt::format(".{}.tervane.{}.{}.part", name, ::getpid(), sequence);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TemporaryFile{path, OutputFile(fd)};
    if (errno == EEXIST) continue;
    return std::unexpected(file_system_error("create temporary file", path, last_error()));
  }
  return std::unexpected(TransferError::file_system("create unique temporary file", destination, "temporary name space exhausted"));
}

std::expected<bool, TransferError> verify_file(const fs::path& path, std::optional<std::uint64_t> expected_size,
                                               const std::optional<ContentDigest>& expected_digest) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return false;
    return std::unexpected(file_system_error("inspect", path, last_error()));
  }
  if (!S_ISREG(info.st_mode)) return false;
  if (expected_size && static_cast<std::uint64_t>(info.st_size) != *expected_size) return false;
  if (!expected_digest) return true;

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(file_system_error("open", path, last_error()));
  auto hasher = ContentHasher::for_digest(*expected_digest);
  std::vector<std::uint8_t> buffer(read_size);
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      const auto error = last_error();
      ::close(fd);
      return std::unexpected(file_system_error("read", path, error));
    }
    if (got == 0) break;
    hasher.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  return std::move(hasher).finish_hex() == expected_digest->hex;
}

std::expected<void, TransferError> publish_temporary(const fs::path& temporary, const fs::path& destination) {
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    return std::unexpected(file_system_error("publish verified file", destination, last_error()));
  }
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
    // The copy must be on disk before the rename publishes it, as every download is: a crash
    // right after the rename would otherwise leave an empty file that later passes as present.
    auto copy = OutputFile::open(temporary->path, false);
    if (!copy) return std::unexpected(file_system_error("copy cache candidate", candidate, copy.error()));
    if (auto error = copy->sync()) return std::unexpected(file_system_error("copy cache candidate", candidate, error));
    if (auto error = copy->close()) return std::unexpected(file_system_error("copy cache candidate", candidate, error));
    auto verified = verify_file(temporary->path, expected_size, expected_digest);
    if (!verified) return std::unexpected(std::move(verified.error()));
    if (!*verified) {
      return std::unexpected(TransferError::file_system("copy cache candidate", candidate, "the copy does not match the request"));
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
