// Skin and cape pictures: outside bytes decoded under fixed limits into checked RGBA pixels in
// the layouts the game uses, old 64×32 skins brought into the 64×64 layout, the slim-arm test,
// the face avatar of the account list, and the picture types the appearance code shares.
//
//   auto skin = skin_pixels(bytes);          // 64×64 layout (or a whole multiple), SkinError
//   bool slim = looks_slim(*skin);
//   Pixels avatar = face(*skin, 64);
//
// Every rule is written for a 64-pixel-wide picture and scales with W / 64. Pure functions:
// no state, any thread.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/error.hpp"
#include "tervane_core/settings/skin_choice.hpp"

namespace tervane_core::appearance::skin {

using settings::SkinModel;

// 8-bit RGBA, rows top to bottom; pixel (x, y) starts at byte (y × width + x) × 4.
struct Pixels {
  std::vector<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Pixels&) const = default;
};

// A texture ready to serve: its name (64 lowercase hex digits) and PNG bytes.
struct Texture {
  std::string hash;
  std::vector<std::uint8_t> png;
  bool operator==(const Texture&) const = default;
};

// The textures of one account for a launch.
struct LoadedSkin {
  std::optional<Texture> skin;
  std::optional<Texture> cape;
  SkinModel model = SkinModel::Wide;
  bool operator==(const LoadedSkin&) const = default;
};

// Every failure of skin loading; the text is the sentence shown to the user.
class SkinError {
 public:
  enum class Kind : std::uint8_t { Read, Picture, Unreachable, Answer, Address };

  static SkinError read(std::string io_text) { return {Kind::Read, std::move(io_text)}; }
  static SkinError picture(std::string message) { return {Kind::Picture, std::move(message)}; }
  static SkinError unreachable(std::string message) { return {Kind::Unreachable, std::move(message)}; }
  static SkinError answer(std::string message) { return {Kind::Answer, std::move(message)}; }
  static SkinError address(std::string address) { return {Kind::Address, std::move(address)}; }

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  std::string message() const;

  bool operator==(const SkinError&) const = default;

 private:
  SkinError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

// What the UI draws for an account.
struct AccountLook {
  std::optional<Pixels> skin;
  std::optional<Pixels> cape;
  SkinModel model = SkinModel::Wide;

  // The loaded textures decoded and checked as skin and cape.
  [[nodiscard]] static std::expected<AccountLook, SkinError> from_loaded(const LoadedSkin& loaded);
  bool operator==(const AccountLook&) const = default;
};

// Encoded picture bytes accepted (2 MiB); one byte more is refused before decoding.
inline constexpr std::size_t picture_limit = 2'097'152;
inline constexpr std::uint32_t side_limit = 4096;

// Any picture the decoders recognise from its content (PNG, JPEG, WebP, GIF) as RGBA.
[[nodiscard]] std::expected<Pixels, SkinError> decode(std::span<const std::uint8_t> bytes);
// A skin in the 64×64 layout at its own scale; a legacy W × W/2 skin is upgraded.
[[nodiscard]] std::expected<Pixels, SkinError> skin_pixels(std::span<const std::uint8_t> bytes);
// A cape whose width is twice its height; the oldest 22×17 layout is placed in a 64×32 one.
[[nodiscard]] std::expected<Pixels, SkinError> cape_pixels(std::span<const std::uint8_t> bytes);
// A W × W/2 legacy skin in the W × W layout: second leg and arm mirrored from the first.
Pixels upgrade_legacy(const Pixels& legacy);
// True when the strip a wide arm fills (x 54–56, y 20–32) is fully transparent.
bool looks_slim(const Pixels& skin);
// A size × size avatar (size 0 counts as 1) of the face with the hat drawn over it;
// transparent for a picture that is not a square skin.
Pixels face(const Pixels& skin, std::uint32_t size);
// The pixels as a PNG of 8-bit RGBA without ancillary chunks; the error is the encoder's text.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> encode_png(const Pixels& pixels);

}  // namespace tervane_core::appearance::skin

template <>
struct tervane_core::WrappedErrorKind<tervane_core::appearance::skin::SkinError> {
  static constexpr auto value = tervane_core::ServiceError::Kind::Skin;
};
