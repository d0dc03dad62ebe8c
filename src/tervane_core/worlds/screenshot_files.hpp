// A game's screenshots: the picture files of its "screenshots" folder, listed, read, deleted,
// and shown through cached 480-pixel PNG thumbnails in the game's thumbnail folder.
//
// A name from the page becomes a path only after the safe-file-name check and the picture
// extension check, and only a regular file inside the folder is read or deleted; a
// "screenshots" folder that is a symbolic link is refused before anything in it is opened.
//
//   auto shots = screenshot_files::scan(game);                       // newest first
//   auto thumb = screenshot_files::thumbnail(game, thumbnails, shots->front().name);
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tervane_core/error.hpp"

namespace tervane_core::worlds {

struct ScreenshotInfo {
  std::string name;
  std::filesystem::path path;
  std::int64_t modified_ms = 0;
  std::uint64_t size = 0;

  bool operator==(const ScreenshotInfo&) const = default;
};

class ScreenshotError {
 public:
  enum class Kind : std::uint8_t { Io, UnsafeName, NotFound, Linked, Picture };

  static ScreenshotError io(std::error_code code) { return ScreenshotError(Kind::Io, code.message(), code); }
  static ScreenshotError unsafe_name(std::string name) { return ScreenshotError(Kind::UnsafeName, std::move(name)); }
  static ScreenshotError not_found(std::string name) { return ScreenshotError(Kind::NotFound, std::move(name)); }
  static ScreenshotError linked() { return ScreenshotError(Kind::Linked, {}); }
  static ScreenshotError picture(std::string text) { return ScreenshotError(Kind::Picture, std::move(text)); }

  Kind kind() const noexcept { return kind_; }
  std::string message() const;

 private:
  ScreenshotError(Kind kind, std::string detail, std::error_code code = {})
      : kind_(kind), detail_(std::move(detail)), code_(code) {}
  Kind kind_;
  std::string detail_;
  std::error_code code_;
};

namespace screenshot_files {

inline constexpr std::uintmax_t read_limit = 67'108'864;
inline constexpr std::uint32_t thumbnail_edge = 480;
inline constexpr std::uint64_t decode_memory_limit = 268'435'456;

// "<game>/screenshots", or `Linked` when it is a symbolic link.
std::expected<std::filesystem::path, ScreenshotError> directory(const std::filesystem::path& game);
// "png", "jpg" or "jpeg" in any ASCII case.
bool is_picture(std::string_view name);
// Unix milliseconds of the modification time; 0 before 1970 or out of range.
std::int64_t modified_ms(const std::filesystem::file_time_type& time);
std::expected<std::vector<ScreenshotInfo>, ScreenshotError> scan(const std::filesystem::path& game);
std::expected<std::filesystem::path, ScreenshotError> locate(const std::filesystem::path& game, std::string_view name);
std::expected<std::vector<std::uint8_t>, ScreenshotError> read(const std::filesystem::path& game,
                                                               std::string_view name);
std::expected<void, ScreenshotError> remove(const std::filesystem::path& game, std::string_view name);
// The thumbnail's path, made now or reused: its name is a digest of the screenshot's name,
// size and modification time, so a changed screenshot gets a new one.
std::expected<std::filesystem::path, ScreenshotError> thumbnail(const std::filesystem::path& game,
                                                                const std::filesystem::path& thumbnails,
                                                                std::string_view name);

}  // namespace screenshot_files
}  // namespace tervane_core::worlds

template <>
struct tervane_core::WrappedErrorKind<tervane_core::worlds::ScreenshotError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Screenshot;
};
