// The user's preferences about the launcher itself: appearance, language, motion, themes and
// fonts, the Home wallpaper, what the window does around a launch, and the remembered choices
// of the library and Discover pages. Stored as "preferences" of `settings.json`; the settings
// store replaces the whole record on every change.
//
// Each record is written as an object with every key in table order (null for what is not
// set) and read from an object (every key optional, unknown keys skipped, a repeated key
// refused) or from an array of its values in table order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tervane_json/codec.hpp"
#include "tervane_json/record.hpp"

namespace tervane_core::settings {

enum class TranslationProvider : std::uint8_t { MicrosoftEdge };

// Whether Discover translates project texts, and through which provider.
struct TranslationPreferences {
  bool enabled = false;
  TranslationProvider provider = TranslationProvider::MicrosoftEdge;
  bool operator==(const TranslationPreferences&) const = default;
};

enum class Appearance : std::uint8_t { System, Light, Dark };
enum class Language : std::uint8_t { System, SimplifiedChinese, English };
enum class MotionPreference : std::uint8_t { System, Reduce, Full };
// What the launcher window does once a game has started.
enum class AfterLaunch : std::uint8_t { Keep, Hide };

// The Home wallpaper: the animated pixel world (JSON null), a picture (its path as text), or
// none at all (the text "bare"). A picture whose path is exactly "bare" reads back as `Bare`.
struct WallpaperChoice {
  enum class Kind : std::uint8_t { World, Picture, Bare };
  Kind kind = Kind::World;
  std::string picture;  // the path, for `Picture`

  static WallpaperChoice world() { return {}; }
  static WallpaperChoice bare() { return {Kind::Bare, {}}; }
  static WallpaperChoice picture_at(std::string path) { return {Kind::Picture, std::move(path)}; }
  bool operator==(const WallpaperChoice&) const = default;
};

struct LookPreferences {
  std::optional<std::string> light_theme;
  std::optional<std::string> dark_theme;
  std::optional<std::string> sans_font;
  std::optional<std::string> mono_font;
  std::optional<std::string> cjk_font;
  std::optional<std::uint16_t> font_scale;
  WallpaperChoice wallpaper;

  // The interface scale in effect: the stored scale clamped to 85..130, 100 when none.
  std::uint16_t scale_percent() const noexcept;
  bool operator==(const LookPreferences&) const = default;
};

struct DiscoverPreferences {
  std::vector<std::string> advanced_exclusions;
  bool advanced_open = false;
  bool photosensitivity_warning_dismissed = false;
  bool hide_installed_modpacks = false;
  // The plug-in id of the source Discover opens with; none means Modrinth.
  std::optional<std::string> source;
  bool operator==(const DiscoverPreferences&) const = default;
};

struct Preferences {
  TranslationPreferences translation;
  Appearance appearance = Appearance::System;
  AfterLaunch after_launch = AfterLaunch::Keep;
  // None counts as true: the launcher comes to the front when a game exits.
  std::optional<bool> foreground_on_exit;
  MotionPreference motion = MotionPreference::System;
  Language language = Language::System;
  LookPreferences look;
  std::uint8_t library_sort = 0;
  std::uint8_t library_loader = 0;
  DiscoverPreferences discover;

  bool foreground_after_exit() const noexcept { return foreground_on_exit.value_or(true); }
  bool operator==(const Preferences&) const = default;
};

tervane_json::Enumeration<TranslationProvider> json_enum(tervane_json::Tag<TranslationProvider>);
tervane_json::Enumeration<Appearance> json_enum(tervane_json::Tag<Appearance>);
tervane_json::Enumeration<Language> json_enum(tervane_json::Tag<Language>);
tervane_json::Enumeration<MotionPreference> json_enum(tervane_json::Tag<MotionPreference>);
tervane_json::Enumeration<AfterLaunch> json_enum(tervane_json::Tag<AfterLaunch>);
void json_read(tervane_json::Tag<WallpaperChoice>, tervane_json::Reader& in, WallpaperChoice& out);
void json_write(tervane_json::Writer& out, const WallpaperChoice& value);
tervane_json::Record<TranslationPreferences> json_record(tervane_json::Tag<TranslationPreferences>);
tervane_json::Record<LookPreferences> json_record(tervane_json::Tag<LookPreferences>);
tervane_json::Record<DiscoverPreferences> json_record(tervane_json::Tag<DiscoverPreferences>);
tervane_json::Record<Preferences> json_record(tervane_json::Tag<Preferences>);

}  // namespace tervane_core::settings
