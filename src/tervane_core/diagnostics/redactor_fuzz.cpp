// Fuzz target of the export redactor: everything that leaves the application goes through it, so
// a name, profile id or folder it misses is a privacy leak. The input is a few lines naming what
// is hidden, then "---" and the text to redact:
//   A <name>|<uuid>   an account (its name; its profile id in any case)
//   R <path>          the data root;  H / U <path>  HOME / USERPROFILE
//   N / I <text>      a text hidden as it is / in any case;  P <path>  a folder
// After `apply` no hidden text (trimmed, at least two characters) occurs outside the placeholders,
// in its case rule and, for folders, in its slash and escaped-backslash forms (without trailing
// separators); a text holding no hidden text and no credential key comes back unchanged; valid
// UTF-8 stays valid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/diagnostics/bundle.hpp"
#include "tervane_text/characters.hpp"
#include "tervane_text/utf8.hpp"

namespace fuzz_targets {

namespace redactor_fuzz_parts {

struct Hidden {
  std::string text;
  bool any_case = false;
};

// The texts the redactor promises to hide, in the order they are given: the first of equal
// texts keeps its case rule.
struct Expected {
  std::vector<Hidden> hidden;

  void add(std::string_view text, bool any_case) {
    const std::string_view trimmed = tervane_text::trim(text);
    if (tervane_text::code_points(trimmed).size() < 2) return;
    for (const auto& known : hidden)
      if (known.text == trimmed) return;
    hidden.push_back({std::string(trimmed), any_case});
  }
  // A folder is hidden without its trailing separators, unless only a root's would be left.
  void add_path(const std::filesystem::path& path) {
    std::string text = tervane_text::lossy_utf8(path.native());
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    while (text.size() > 1 && separator(text.back()) &&
           std::ranges::any_of(std::string_view(text).substr(0, text.size() - 1), separator))
      text.pop_back();
    std::string slashes;
    std::string escaped;
    for (const char c : text) {
      slashes += c == '\\' ? '/' : c;
      if (c == '/') {
        escaped += "\\\\";
      } else {
        escaped += c;
      }
    }
    add(text, false);
    add(slashes, false);
    add(escaped, false);
  }
};

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool holds(std::string_view text, const Hidden& hidden) {
  if (!hidden.any_case) return text.find(hidden.text) != std::string_view::npos;
  std::string folded_text(text);
  std::string folded_hidden(hidden.text);
  for (char& c : folded_text) c = fold(c);
  for (char& c : folded_hidden) c = fold(c);
  return folded_text.find(folded_hidden) != std::string::npos;
}

// Every placeholder the redactor writes, its own and the token masks'.
constexpr std::string_view placeholders[] = {"<player>", "<uuid>", "<launcher>",  "~",        "<game>",
                                             "<token>",  "<xuid>", "<client-id>", "<private>"};

// Credential keys: a text holding one may lose a value even when it holds no hidden text.
constexpr std::string_view credential_keys[] = {
    "eyJ",    "accessToken", "access_token",         "refresh_token", "refreshToken",  "clientToken", "Bearer ",
    "--xuid", "--clientId",  "Session ID is token:", "id_token",      "client_secret", "password"};
// Header names, matched whatever their case.
constexpr std::string_view credential_headers[] = {"x-api-key", "cookie:", "cookie\":"};

std::string blank_placeholders(std::string text) {
  for (const std::string_view placeholder : placeholders) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
      text.replace(at, placeholder.size(), placeholder.size(), '\0');
    }
  }
  return text;
}

}  // namespace redactor_fuzz_parts

int redactor_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace redactor_fuzz_parts;
  namespace bundle = tervane_core::diagnostics::bundle;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find("\n---\n");
  const std::string_view head = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 5);

  tervane_core::settings::LauncherSettings settings;
  std::string root = "/srv/tervanex";
  std::optional<std::string> home;
  std::optional<std::string> profile;
  struct Direct {
    char kind;
    std::string text;
  };
  std::vector<Direct> direct;
  for (std::size_t start = 0; start < head.size();) {
    const std::size_t end = std::min(head.find('\n', start), head.size());
    const std::string_view line = head.substr(start, end - start);
    start = end + 1;
    if (line.size() < 2 || line[1] != ' ') continue;
    const std::string value(line.substr(2));
    switch (line[0]) {
      case 'A': {
        tervane_core::settings::AccountEntry account;
        const auto bar = value.find('|');
        account.name = value.substr(0, bar);
        if (bar != std::string::npos) account.uuid = value.substr(bar + 1);
        settings.accounts.push_back(std::move(account));
        break;
      }
      case 'R': root = value; break;
      case 'H': home = value; break;
      case 'U': profile = value; break;
      case 'N':
      case 'I':
      case 'P': direct.push_back({line[0], value}); break;
      default: break;
    }
    if (settings.accounts.size() + direct.size() > 16) break;
  }

  const auto environment = [&](const char* name) -> std::optional<std::string> {
    return std::string_view(name) == "HOME" ? home : std::string_view(name) == "USERPROFILE" ? profile : std::nullopt;
  };
  auto redactor = bundle::export_redactor(settings, root, environment);
  Expected expected;
  for (const auto& account : settings.accounts) {
    expected.add(account.name, false);
    if (auto known = account.profile()) {
      expected.add(known->id.display(), true);
      expected.add(known->id.compact(), true);
    }
  }
  expected.add_path(root);
  for (const auto& folder : {home, profile})
    if (folder) expected.add_path(*folder);
  for (const auto& [kind, value] : direct) {
    if (kind == 'N') {
      redactor.hide(value, "<player>");
      expected.add(value, false);
    } else if (kind == 'I') {
      redactor.hide_in_any_case(value, "<private>");
      expected.add(value, true);
    } else {
      redactor.hide_path(value, "<game>");
      expected.add_path(value);
    }
  }

  const std::string out = redactor.apply(text);

  // A text that ends a placeholder and begins another can be made by two replacements side by
  // side, and a placeholder's own letters are no leak: texts holding '<' or '>' are left out.
  const std::string blanked = blank_placeholders(out);
  for (const auto& hidden : expected.hidden) {
    if (hidden.text.find_first_of(std::string_view("<>\0", 3)) != std::string::npos) continue;
    if (holds(blanked, hidden)) std::abort();
  }

  bool untouched = true;
  for (const auto& hidden : expected.hidden)
    if (holds(text, hidden)) untouched = false;
  for (const std::string_view key : credential_keys)
    if (text.find(key) != std::string_view::npos) untouched = false;
  for (const std::string_view key : credential_headers)
    if (holds(text, Hidden{std::string(key), true})) untouched = false;
  if (untouched && out != text) std::abort();

  bool valid = tervane_text::is_valid_utf8(text);
  for (const auto& hidden : expected.hidden) valid = valid && tervane_text::is_valid_utf8(hidden.text);
  if (valid && !tervane_text::is_valid_utf8(out)) std::abort();
  return 0;
}

}  // namespace fuzz_targets
