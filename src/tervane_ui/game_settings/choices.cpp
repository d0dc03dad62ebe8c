/*
 * Turns the stored names of keys and languages into words for the player, and lists the names to
 * choose from. The tables hold what is the same in every interface language; words such as those
 * for a side or a mouse button are fetched from the current catalogue at each call. key_tokens
 * puts the prefixes in front of the table names, and key_label takes them off again and passes
 * most of the rest to legend. A lookup that finds nothing falls back to its input, unchanged or in
 * upper case, so an unfamiliar value still shows as something.
 */
#include "tervane_ui/game_settings/choices.hpp"

#include <array>
#include <utility>

#include "tervane_text/unicode_case.hpp"
#include "tervane_ui/i18n/texts.hpp"

namespace tervane_ui::game_settings::choices {
namespace {

// Both prefixes end in their dot, so cutting one off leaves the bare key name.
constexpr std::string_view keyboard_prefix = "key.keyboard.";
constexpr std::string_view mouse_prefix = "key.mouse.";
// Begins with the keyboard prefix too, so key_label must test for it first; otherwise it would
// read "UNKNOWN".
constexpr std::string_view unbound_token = "key.keyboard.unknown";

// In list order, at positions 36 to 75 of key_tokens. An added name shifts everything after it and
// changes the total of 114.
constexpr std::array<std::string_view, 40> named_keys{
    "space",     "left.shift", "right.shift",  "left.control", "right.control", "left.alt",    "right.alt",
    "left.win",  "right.win",  "tab",          "caps.lock",    "enter",         "backspace",   "escape",
    "grave.accent", "minus",   "equal",        "left.bracket", "right.bracket", "backslash",   "semicolon",
    "apostrophe", "comma",     "period",       "slash",        "up",            "down",        "left",
    "right",     "insert",     "delete",       "home",         "end",           "page.up",     "page.down",
    "print.screen", "scroll.lock", "pause",    "num.lock",     "menu"};

// "enter" and "equal" are main keys as well; the "keypad." that key_tokens puts in front keeps the
// tokens apart.
constexpr std::array<std::string_view, 7> keypad_keys{"add",     "subtract", "multiply", "divide",
                                                      "decimal", "enter",    "equal"};

// The three named buttons have messages of their own in key_label, while the numbered ones share
// one message that takes the number.
constexpr std::array<std::string_view, 8> mouse_buttons{"left", "right", "middle", "4", "5", "6", "7", "8"};

// Searched with what is left once the prefix and any side or keypad part are cut off, so one row
// serves several tokens: "shift" covers both shift keys, and "enter" the main and the keypad one.
// Letters, digits and function keys need no row, as upper case already suits them. Brackets and
// space have none because key_label answers them itself.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> legends{{
    {"up", "\u2191"},
    {"down", "\u2193"},
    {"left", "\u2190"},
    {"right", "\u2192"},
    {"alt", "Alt"},
    {"win", "Win"},
    {"tab", "Tab"},
    {"end", "End"},
    {"home", "Home"},
    {"menu", "Menu"},
    {"shift", "Shift"},
    {"control", "Ctrl"},
    {"enter", "Enter"},
    {"escape", "Esc"},
    {"pause", "Pause"},
    {"insert", "Insert"},
    {"delete", "Delete"},
    {"backspace", "Backspace"},
    {"caps.lock", "Caps Lock"},
    {"num.lock", "Num Lock"},
    {"scroll.lock", "Scroll Lock"},
    {"page.up", "Page Up"},
    {"page.down", "Page Down"},
    {"print.screen", "Print Screen"},
    {"add", "+"},
    {"minus", "-"},
    {"subtract", "-"},
    {"multiply", "*"},
    {"slash", "/"},
    {"divide", "/"},
    {"period", "."},
    {"decimal", "."},
    {"equal", "="},
    {"comma", ","},
    {"semicolon", ";"},
    {"apostrophe", "'"},
    {"backslash", "\\"},
    {"grave.accent", "`"},
}};

// Each language by its own name; the languages with several rows name the region too.
constexpr std::array<std::pair<std::string_view, std::string_view>, 85> languages{{
    {"af_za", "Afrikaans"},
    {"ar_sa", "العربية"},
    {"ast_es", "Asturianu"},
    {"az_az", "Azərbaycanca"},
    {"be_by", "Беларуская"},
    {"bg_bg", "Български"},
    {"br_fr", "Brezhoneg"},
    {"bs_ba", "Bosanski"},
    {"ca_es", "Català"},
    {"cs_cz", "Čeština"},
    {"cy_gb", "Cymraeg"},
    {"da_dk", "Dansk"},
    {"de_at", "Deutsch (Österreich)"},
    {"de_ch", "Deutsch (Schweiz)"},
    {"de_de", "Deutsch (Deutschland)"},
    {"el_gr", "Ελληνικά"},
    {"en_au", "English (Australia)"},
    {"en_ca", "English (Canada)"},
    {"en_gb", "English (UK)"},
    {"en_nz", "English (New Zealand)"},
    {"en_us", "English (US)"},
    {"eo_uy", "Esperanto"},
    {"es_ar", "Español (Argentina)"},
    {"es_cl", "Español (Chile)"},
    {"es_ec", "Español (Ecuador)"},
    {"es_es", "Español (España)"},
    {"es_mx", "Español (México)"},
    {"es_uy", "Español (Uruguay)"},
    {"es_ve", "Español (Venezuela)"},
    {"et_ee", "Eesti"},
    {"eu_es", "Euskara"},
    {"fa_ir", "فارسی"},
    {"fi_fi", "Suomi"},
    {"fil_ph", "Filipino"},
    {"fo_fo", "Føroyskt"},
    {"fr_ca", "Français (Canada)"},
    {"fr_fr", "Français (France)"},
    {"fy_nl", "Frysk"},
    {"ga_ie", "Gaeilge"},
    {"gd_gb", "Gàidhlig"},
    {"gl_es", "Galego"},
    {"he_il", "עברית"},
    {"hi_in", "हिन्दी"},
    {"hr_hr", "Hrvatski"},
    {"hu_hu", "Magyar"},
    {"hy_am", "Հայերեն"},
    {"id_id", "Bahasa Indonesia"},
    {"is_is", "Íslenska"},
    {"it_it", "Italiano"},
    {"ja_jp", "日本語"},
    {"ka_ge", "ქართული"},
    {"kk_kz", "Қазақ тілі"},
    {"kn_in", "ಕನ್ನಡ"},
    {"ko_kr", "한국어"},
    {"la_la", "Latina"},
    {"lb_lu", "Lëtzebuergesch"},
    {"lt_lt", "Lietuvių"},
    {"lv_lv", "Latviešu"},
    {"lzh", "文言"},
    {"mk_mk", "Македонски"},
    {"mn_mn", "Монгол"},
    {"ms_my", "Bahasa Melayu"},
    {"mt_mt", "Malti"},
    {"nl_be", "Vlaams"},
    {"nl_nl", "Nederlands"},
    {"nn_no", "Norsk nynorsk"},
    {"oc_fr", "Occitan"},
    {"pl_pl", "Polski"},
    {"pt_br", "Português (Brasil)"},
    {"pt_pt", "Português (Portugal)"},
    {"ro_ro", "Română"},
    {"ru_ru", "Русский"},
    {"sk_sk", "Slovenčina"},
    {"sl_si", "Slovenščina"},
    {"sq_al", "Shqip"},
    {"sr_sp", "Српски"},
    {"sv_se", "Svenska"},
    {"ta_in", "தமிழ்"},
    {"th_th", "ไทย"},
    {"tr_tr", "Türkçe"},
    {"uk_ua", "Українська"},
    {"vi_vn", "Tiếng Việt"},
    {"zh_cn", "简体中文（中国大陆）"},
    {"zh_hk", "繁體中文（香港特別行政區）"},
    {"zh_tw", "繁體中文（台灣）"},
}};

// The legend goes into the message as its "key" argument, so each language sets its own word
// order.
std::string with_key(std::string_view id, std::string_view name) {
  return i18n::current_loader().format(id, {{"key", legend(name)}});
}

}  // namespace

std::vector<std::string> key_tokens() {
  std::vector<std::string> tokens;
  // 26 letters, 10 digits, 40 named keys, 12 function keys, 10 keypad digits, 7 keypad names, 8
  // mouse buttons and the unbound token.
  tokens.reserve(114);
  auto keyboard = [&](std::string_view name) { tokens.push_back(std::string(keyboard_prefix).append(name)); };
  // The view points at the loop variable, which is fine because the lambda copies the character
  // into a new string before the loop moves on.
  for (char letter = 'a'; letter <= 'z'; ++letter) keyboard(std::string_view(&letter, 1));
  for (char digit = '0'; digit <= '9'; ++digit) keyboard(std::string_view(&digit, 1));
  for (auto name : named_keys) keyboard(name);
  for (int f = 1; f <= 12; ++f) keyboard("f" + std::to_string(f));
  for (char digit = '0'; digit <= '9'; ++digit) keyboard(std::string("keypad.") + digit);
  for (auto name : keypad_keys) keyboard(std::string("keypad.").append(name));
  for (auto button : mouse_buttons) tokens.push_back(std::string(mouse_prefix).append(button));
  tokens.emplace_back(unbound_token);
  return tokens;
}

// Matches the exact name, then falls back to upper case: "f5" has no row and gives "F5".
std::string legend(std::string_view name) {
  for (const auto& [known, shown] : legends) {
    if (known == name) return std::string(shown);
  }
  return tervane_text::unicode_upper(name);
}

// Works from the outside in. "key.keyboard.left.shift" loses the keyboard prefix, then "left.",
// and the legend "Shift" goes into the message for the left side. Case matters, so a prefix in
// capitals is not recognised.
std::string key_label(std::string_view token) {
  if (token == unbound_token) return std::string(i18n::text("options-key-unbound"));
  if (token.starts_with(mouse_prefix)) {
    std::string_view rest = token.substr(mouse_prefix.size());
    if (rest == "left") return std::string(i18n::text("options-key-mouse-left"));
    if (rest == "right") return std::string(i18n::text("options-key-mouse-right"));
    if (rest == "middle") return std::string(i18n::text("options-key-mouse-middle"));
    // Whatever follows the prefix is inserted as it stands, with no check that it is one of the
    // listed buttons.
    return i18n::current_loader().format("options-key-mouse", {{"button", std::string(rest)}});
  }
  if (token.starts_with(keyboard_prefix)) {
    std::string_view rest = token.substr(keyboard_prefix.size());
    // The brackets come before the side checks because their names also begin with "left." and
    // "right."; otherwise "[" would be worded as a left-hand key called "BRACKET".
    if (rest == "left.bracket") return "[";
    if (rest == "right.bracket") return "]";
    // The dot keeps the arrow keys out: a bare "left" passes these checks by and gets its arrow
    // from legend. The numbers 5, 6 and 7 are the lengths of the three parts, dot included.
    if (rest.starts_with("left.")) return with_key("options-key-left", rest.substr(5));
    if (rest.starts_with("right.")) return with_key("options-key-right", rest.substr(6));
    if (rest.starts_with("keypad.")) return with_key("options-key-keypad", rest.substr(7));
    // Space is a word to translate, and legend would give "SPACE" in every language.
    if (rest == "space") return std::string(i18n::text("options-key-space"));
    return legend(rest);
  }
  return std::string(token);
}

// Nothing is sorted here, so the byte order rests on the table: a new language goes in at its
// sorted place. The underscore sorts before the small letters, which puts "fi_fi" ahead of
// "fil_ph".
std::vector<std::string> language_codes() {
  std::vector<std::string> codes;
  codes.reserve(languages.size());
  for (const auto& row : languages) codes.emplace_back(row.first);
  return codes;
}

std::string language_label(std::string_view code) {
  for (const auto& [known, name] : languages) {
    if (known == code) return std::string(name);
  }
  return std::string(code);
}

}  // namespace tervane_ui::game_settings::choices
