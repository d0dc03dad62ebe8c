// Fuzz target of the rendering of a release's launch arguments: the templates and the legacy
// line come from a loader's server, a modpack or a hand-edited version file. The first byte
// chooses the form (even: a legacy `minecraftArguments` line, odd: argument templates), the
// second the host's features, the rest is the text. Templates are one per line, values split by
// tabs, and a line "?<rules> " first guards them: each pair of '+' or '-' (allow, disallow) and
// a letter makes a rule on feature <letter> (lower case: wanted on, upper case: wanted off).
//
// Each text is rendered twice: once with every value a unique marker, once with values full of
// spaces, quotes and backslashes. Every argument stays one element whatever the values hold; a
// value lands only where its placeholder stood, verbatim and nowhere else; an unknown
// placeholder fails with its own name; the same features given in any order choose the same
// arguments; a legacy line's tokens read back the same once quoted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tervane_minecraft/launch.hpp"

namespace fuzz_targets {
namespace launch_fuzz_parts {

namespace mc = tervane_minecraft;
using mc::release::ArgumentTemplate;
using mc::release::Variables;

constexpr std::size_t texts_read = 64;
constexpr std::string_view feature_letters = "abcdefgh";

// Markers hold bytes the input never keeps, so each names one value for sure.
constexpr char open_mark = '\x01';
constexpr char close_mark = '\x02';

std::string marker(std::size_t index) { return std::string{open_mark, static_cast<char>('A' + index), close_mark}; }

struct Values {
  std::vector<std::pair<std::string, std::string>> named;  // name, value
  mc::LaunchDirectories directories;
};

const std::vector<std::string>& names() {
  static const std::vector<std::string> all{"auth_player_name", "auth_uuid", "auth_access_token", "classpath",
                                            "version_name",     "user_type", "resolution_width"};
  return all;
}

// The preset folder values come first, in the order LaunchContext names them.
const std::vector<std::string>& folder_names() {
  static const std::vector<std::string> all{"library_directory", "natives_directory", "assets_root", "game_assets",
                                            "game_directory"};
  return all;
}

Values marked() {
  Values values;
  values.directories = {marker(0), marker(1), marker(2), marker(1), marker(3)};
  for (std::size_t i = 0; i < names().size(); ++i) values.named.emplace_back(names()[i], marker(4 + i));
  return values;
}

// What each marker stands for in the hostile rendering.
std::map<std::string, std::string> hostile_by_marker() {
  const std::vector<std::string> texts{
      "/home/a b/.local/share/\"Tervanex\"/libraries",
      "C:\\Users\\x y\\natives",
      "/srv/'assets' root",
      "/games/my game\tone\n",
      "Steve Jobs \"the\" 'player'",
      "",
      "ey.J h\\\"w\\",
      "a:b c:d",
      "  leading and trailing  ",
      "a{b}",
      "=",
  };
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < texts.size(); ++i) out[marker(i)] = texts[i];
  return out;
}

Values hostile() {
  const auto by = hostile_by_marker();
  Values values;
  values.directories = {by.at(marker(0)), by.at(marker(1)), by.at(marker(2)), by.at(marker(1)), by.at(marker(3))};
  for (std::size_t i = 0; i < names().size(); ++i) values.named.emplace_back(names()[i], by.at(marker(4 + i)));
  return values;
}

mc::LaunchContext context(const Values& values, std::uint8_t features, bool reversed) {
  mc::LaunchContext out(mc::HostProfile{}, values.directories);
  for (const auto& [name, value] : values.named) out = std::move(out).with_value(name, value);
  std::vector<std::size_t> order(feature_letters.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (reversed) std::reverse(order.begin(), order.end());
  for (const std::size_t i : order)
    out = std::move(out).with_feature(std::string("feature_") + feature_letters[i], ((features >> i) & 1) != 0);
  return out;
}

std::string unmarked(std::string_view text, const std::map<std::string, std::string>& by) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == open_mark && i + 2 < text.size() && text[i + 2] == close_mark) {
      out += by.at(std::string(text.substr(i, 3)));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A marked value appears in a rendered text only where the source text named its variable.
void check_placement(std::string_view source, std::string_view rendered) {
  std::vector<std::string> placeholders;
  for (const auto& name : folder_names()) placeholders.push_back("${" + name + "}");
  for (const auto& name : names()) placeholders.push_back("${" + name + "}");
  // Markers 0..3 are the folders (natives and assets share 1), then the named values.
  const auto named_by = [&](std::size_t index) {
    switch (index) {
      case 0: return source.find(placeholders[0]) != std::string_view::npos;
      case 1: return source.find(placeholders[1]) != std::string_view::npos;
      case 2:
        return source.find(placeholders[2]) != std::string_view::npos ||
               source.find(placeholders[3]) != std::string_view::npos;
      case 3: return source.find(placeholders[4]) != std::string_view::npos;
      default: return source.find(placeholders[index + 1]) != std::string_view::npos;
    }
  };
  for (std::size_t i = 0; i + 2 < rendered.size(); ++i) {
    if (rendered[i] != open_mark) continue;
    const std::size_t index = static_cast<std::size_t>(rendered[i + 1] - 'A');
    if (rendered[i + 2] != close_mark || index >= 4 + names().size() || !named_by(index)) std::abort();
  }
}

bool is_known(std::string_view name, const Variables& variables) { return variables.contains(name); }

// A failure of a marked rendering names a placeholder the values do not fill.
void check_failure(const mc::LaunchError& error, const Variables& variables) {
  if (error.kind() != mc::LaunchError::Kind::MissingVariable || is_known(error.detail(), variables)) std::abort();
  if (error.message().empty()) std::abort();
}

std::string quoted_token(std::string_view token) {
  std::string out = "\"";
  for (const char c : token) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

void check_legacy(std::string_view line, std::uint8_t features) {
  const auto tokens = mc::tokenize_legacy_arguments(line);
  if (!tokens) {
    if (tokens.error().kind() != mc::LaunchError::Kind::OpenQuote || tokens.error().message().empty()) std::abort();
    return;
  }
  std::string line_again;
  for (const auto& token : *tokens) {
    if (token.empty()) std::abort();
    line_again += quoted_token(token) + " ";
  }
  const auto again = mc::tokenize_legacy_arguments(line_again);
  if (!again || *again != *tokens) std::abort();

  const auto marked_context = context(marked(), features, false);
  const auto marked_out = mc::render_legacy_tokens(*tokens, marked_context.variables());
  const auto hostile_out = mc::render_legacy_tokens(*tokens, context(hostile(), features, false).variables());
  if (!marked_out) {
    check_failure(marked_out.error(), marked_context.variables());
    if (hostile_out) std::abort();
    return;
  }
  const auto& rendered = *marked_out;
  if (!hostile_out || rendered.size() != tokens->size() || hostile_out->size() != rendered.size()) std::abort();
  const auto by = hostile_by_marker();
  for (std::size_t i = 0; i < rendered.size(); ++i) {
    check_placement((*tokens)[i], rendered[i]);
    if ((*hostile_out)[i] != unmarked(rendered[i], by)) std::abort();
  }
}

std::vector<mc::CompatibilityRule> rules_of(std::string_view text) {
  std::vector<mc::CompatibilityRule> rules;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    mc::CompatibilityRule rule;
    rule.action = text[i] == '-' ? mc::RuleDecision::disallow : mc::RuleDecision::allow;
    const char letter = text[i + 1];
    if (const auto on = feature_letters.find(letter); on != std::string_view::npos)
      rule.features[std::string("feature_") + letter] = true;
    if (const auto off = std::string_view("ABCDEFGH").find(letter); off != std::string_view::npos)
      rule.features[std::string("feature_") + feature_letters[off]] = false;
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<std::string> split(std::string_view text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size() && parts.size() < texts_read) {
    auto end = text.find(by, start);
    if (end == std::string_view::npos) end = text.size();
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

void check_templates(std::string_view text, std::uint8_t features) {
  std::vector<ArgumentTemplate> templates;
  for (const auto& line : split(text, '\n')) {
    if (line.starts_with('?')) {
      const auto space = line.find(' ');
      const std::string_view rest =
          space == std::string::npos ? std::string_view() : std::string_view(line).substr(space + 1);
      templates.push_back(
          ArgumentTemplate::guarded(rules_of(std::string_view(line).substr(1, space - 1)), split(rest, '\t')));
    } else {
      templates.push_back(ArgumentTemplate::plain(line));
    }
  }
  const auto marked_context = context(marked(), features, false);
  const auto& host = marked_context.host();
  const auto& variables = marked_context.variables();
  const auto marked_out = mc::render_templates(templates, host, variables);
  // The same features set the other way round choose the same arguments.
  const auto reversed = context(marked(), features, true);
  if (reversed.host() != host || mc::render_templates(templates, reversed.host(), variables) != marked_out)
    std::abort();
  const auto hostile_context = context(hostile(), features, false);
  const auto hostile_out = mc::render_templates(templates, hostile_context.host(), hostile_context.variables());
  if (!marked_out) {
    check_failure(marked_out.error(), variables);
    if (hostile_out) std::abort();
    // The list fails at its first failing template, with that template's error.
    for (const auto& argument : templates) {
      const auto one = mc::render_templates(std::span(&argument, 1), host, variables);
      if (one) continue;
      if (one.error() != marked_out.error()) std::abort();
      return;
    }
    std::abort();
  }
  const auto& whole = *marked_out;
  if (!hostile_out) std::abort();
  const auto& hostile_whole = *hostile_out;
  if (hostile_whole.size() != whole.size()) std::abort();

  // Template by template: each yields its own values, one element each, in order.
  const auto by = hostile_by_marker();
  std::size_t at = 0;
  for (const auto& argument : templates) {
    const auto one = mc::render_templates(std::span(&argument, 1), host, variables);
    if (!one) std::abort();
    std::vector<std::string> sources;
    if (const auto* plain = std::get_if<std::string>(&argument.form)) {
      sources.push_back(*plain);
    } else {
      const auto& guarded = std::get<ArgumentTemplate::Guarded>(argument.form);
      if (host.allows(guarded.rules)) sources = guarded.value;
    }
    if (one->size() != sources.size()) std::abort();
    for (std::size_t i = 0; i < sources.size(); ++i, ++at) {
      if (at >= whole.size() || whole[at] != (*one)[i]) std::abort();
      check_placement(sources[i], (*one)[i]);
      if (hostile_whole[at] != unmarked((*one)[i], by)) std::abort();
    }
  }
  if (at != whole.size()) std::abort();
}

}  // namespace launch_fuzz_parts

int launch_fuzz(const std::uint8_t* data, std::size_t size) {
  using namespace launch_fuzz_parts;
  if (size < 2) return 0;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  std::erase_if(text, [](char c) { return c == open_mark || c == close_mark; });
  if ((data[0] & 1) == 0) {
    check_legacy(text, data[1]);
  } else {
    check_templates(text, data[1]);
  }
  return 0;
}

}  // namespace fuzz_targets
