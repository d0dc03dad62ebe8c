#include "tervane_core/settings/preferences.hpp"

#include <algorithm>

namespace tervane_core::settings {

using tervane_json::DefaultFields;
using tervane_json::Enumeration;
using tervane_json::KeepEmpty;
using tervane_json::NullDefault;
using tervane_json::Record;
using tervane_json::Tag;
using tervane_json::WriteNull;

std::uint16_t LookPreferences::scale_percent() const noexcept {
  if (!font_scale) return 100;
  return std::clamp<std::uint16_t>(*font_scale, 85, 130);
}

Enumeration<TranslationProvider> json_enum(Tag<TranslationProvider>) {
  return {"enum TranslationProvider", {{TranslationProvider::MicrosoftEdge, "microsoft_edge"}}};
}

Enumeration<Appearance> json_enum(Tag<Appearance>) {
  return {"enum Appearance",
          {{Appearance::System, "system"}, {Appearance::Light, "light"}, {Appearance::Dark, "dark"}}};
}

Enumeration<Language> json_enum(Tag<Language>) {
  return {"enum Language",
          {{Language::System, "system"},
           {Language::SimplifiedChinese, "simplified_chinese"},
           {Language::English, "english"}}};
}

Enumeration<MotionPreference> json_enum(Tag<MotionPreference>) {
  return {
      "enum MotionPreference",
      {{MotionPreference::System, "system"}, {MotionPreference::Reduce, "reduce"}, {MotionPreference::Full, "full"}}};
}

Enumeration<AfterLaunch> json_enum(Tag<AfterLaunch>) {
  return {"enum AfterLaunch", {{AfterLaunch::Keep, "keep"}, {AfterLaunch::Hide, "hide"}}};
}

void json_read(Tag<WallpaperChoice>, tervane_json::Reader& in, WallpaperChoice& out) {
  if (in.take_null()) {
    out = WallpaperChoice::world();
    return;
  }
  std::string text = in.read_string("a wallpaper: null, \"bare\" or a picture path");
  out = text == "bare" ? WallpaperChoice::bare() : WallpaperChoice::picture_at(std::move(text));
}

void json_write(tervane_json::Writer& out, const WallpaperChoice& value) {
  switch (value.kind) {
    case WallpaperChoice::Kind::World: out.null(); return;
    case WallpaperChoice::Kind::Bare: out.string("bare"); return;
    case WallpaperChoice::Kind::Picture: out.string(value.picture); return;
  }
}

Record<TranslationPreferences> json_record(Tag<TranslationPreferences>) {
  return Record<TranslationPreferences>("struct TranslationPreferences", DefaultFields)
      .field("enabled", &TranslationPreferences::enabled)
      .field("provider", &TranslationPreferences::provider);
}

Record<LookPreferences> json_record(Tag<LookPreferences>) {
  return Record<LookPreferences>("struct LookPreferences", DefaultFields)
      .field("light_theme", &LookPreferences::light_theme, WriteNull)
      .field("dark_theme", &LookPreferences::dark_theme, WriteNull)
      .field("sans_font", &LookPreferences::sans_font, WriteNull)
      .field("mono_font", &LookPreferences::mono_font, WriteNull)
      .field("cjk_font", &LookPreferences::cjk_font, WriteNull)
      .field("font_scale", &LookPreferences::font_scale, WriteNull)
      .field("wallpaper", &LookPreferences::wallpaper, NullDefault);
}

Record<DiscoverPreferences> json_record(Tag<DiscoverPreferences>) {
  return Record<DiscoverPreferences>("struct DiscoverPreferences", DefaultFields)
      .field("advanced_exclusions", &DiscoverPreferences::advanced_exclusions, KeepEmpty)
      .field("advanced_open", &DiscoverPreferences::advanced_open)
      .field("photosensitivity_warning_dismissed", &DiscoverPreferences::photosensitivity_warning_dismissed)
      .field("hide_installed_modpacks", &DiscoverPreferences::hide_installed_modpacks)
      .field("source", &DiscoverPreferences::source, WriteNull);
}

Record<Preferences> json_record(Tag<Preferences>) {
  return Record<Preferences>("struct Preferences", DefaultFields)
      .field("translation", &Preferences::translation)
      .field("appearance", &Preferences::appearance)
      .field("after_launch", &Preferences::after_launch)
      .field("foreground_on_exit", &Preferences::foreground_on_exit, WriteNull)
      .field("motion", &Preferences::motion)
      .field("language", &Preferences::language)
      .field("look", &Preferences::look)
      .field("library_sort", &Preferences::library_sort)
      .field("library_loader", &Preferences::library_loader)
      .field("discover", &Preferences::discover);
}

}  // namespace tervane_core::settings
