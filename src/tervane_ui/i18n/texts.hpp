// The UI's words: two embedded Fluent catalogues, "en/tervane-ui.ftl" and
// "zh-CN/tervane-ui.ftl", the UI language and its switch, and cached look-ups.
//
//   label->setText(to_qstring(text("common-cancel")));        // cached, permanent
//   auto cols = texts(column_ids);                             // one look-up for a constant list
//   auto line = current_loader().format("settings-cleaned", {{"size", "2 GB"}});  // with arguments
//   apply_language(Language::English);                         // raises generation()
//
// Simplified Chinese is the fallback catalogue: a message missing from the current language is
// taken from it. Look-ups may come from any thread; `apply_language` runs on the UI thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/i18n/fluent.hpp"

namespace tervane_ui::i18n {

using Language = tervane_core::settings::Language;  // follow the system, Simplified Chinese, English
using fluent::Args;

enum class Locale : std::uint8_t { ZhCn, En };

std::string_view tag_of(Locale locale);  // "zh-CN" or "en"

// The language a choice stands for; following the system walks `preferred` (BCP 47 tags, most
// preferred first): the first "zh" gives Simplified Chinese, the first "en" English, and
// neither gives Simplified Chinese.
Locale locale_of(Language choice, std::span<const std::string> preferred);
// The same with the system's preferred languages.
Locale locale_of(Language choice);

// The embedded catalogue files: the two paths, and a file's text by path (backslashes read as
// slashes); they never change at run time.
struct Catalogs {
  static std::vector<std::string_view> paths();
  static std::optional<std::string_view> load(std::string_view path);
};

// The shared loader: the current language's catalogue in front of the Simplified Chinese one.
class Loader {
 public:
  // The message formatted in the first catalogue that has it; a message in neither gives
  // "No localization for id: \"{id}\"". Failures are logged.
  std::string format(std::string_view id, const Args& args = {}) const;
  // Whether either catalogue defines the id.
  bool has(std::string_view id) const;
  Locale locale() const;
};

// The shared loader, created on first use with Simplified Chinese loaded.
const Loader& current_loader();

// The applied language (Simplified Chinese until something else was applied).
Locale locale();

// Raised by one at every actual language change; widgets that keep texts compare it.
std::uint32_t generation();

// Parses a language's catalogue ahead, from any thread: applying the language then finds it
// parsed.
void parse_catalogue(Locale locale);

// Applies the language of the choice: loads its catalogue, raises `generation()`, sets Qt's
// default locale and redraws every window. Nothing happens when it is already applied.
void apply_language(Language choice);
// The same with the system's languages given (tests).
void apply_language(Language choice, std::span<const std::string> preferred);

// The message's text in the current language, without arguments: a permanent string.
std::string_view text(std::string_view id);
// The same as an owned string, the form builders keep.
inline std::string said(std::string_view id) { return std::string(text(id)); }
// The texts of a list of ids, in order: a permanent list.
std::span<const std::string_view> texts(std::span<const std::string_view> ids);

}  // namespace tervane_ui::i18n
