/*
 * Reads, writes, merges and renders the argument lists of a release. An ArgumentTemplate is either
 * a plain string or a list of values guarded by rules; render picks the form, asks the host about
 * the rules and passes the text through expand_variables. Unknown placeholders are left standing,
 * so it falls to the caller to reject them.
 */
#include "tervane_minecraft/release/arguments.hpp"

#include <fmt/format.h>

#include "tervane_json/json.hpp"

namespace tervane_minecraft::release {

std::vector<std::string> ArgumentTemplate::render(const HostProfile& host, const Variables& variables) const {
  if (const auto* text = std::get_if<std::string>(&form)) {
    return {expand_variables(*text, variables)};
  }
  const auto& guarded = std::get<Guarded>(form);
  std::vector<std::string> rendered;
  // Rules are asked before any expansion, so a refused argument yields an empty list and its
  // variables are not needed.
  if (!host.allows(guarded.rules)) return rendered;
  rendered.reserve(guarded.value.size());
  for (const std::string& value : guarded.value) rendered.push_back(expand_variables(value, variables));
  return rendered;
}

// Keeps absent and empty apart, since callers may treat a missing list differently from one with
// no entries. Entries of first precede those of second: ["a"] and ["b"] give ["a", "b"], with
// duplicates kept.
std::optional<ArgumentGroups> ArgumentGroups::merge(const std::optional<ArgumentGroups>& first,
                                                    const std::optional<ArgumentGroups>& second) {
  if (!first && !second) return std::nullopt;
  using List = std::optional<std::vector<ArgumentTemplate>>;
  const auto join = [](const List& a, const List& b) -> List {
    if (!a && !b) return std::nullopt;
    std::vector<ArgumentTemplate> joined;
    if (a) joined.insert(joined.end(), a->begin(), a->end());
    if (b) joined.insert(joined.end(), b->begin(), b->end());
    return joined;
  };
  const List none;
  ArgumentGroups merged;
  merged.game = join(first ? first->game : none, second ? second->game : none);
  merged.jvm = join(first ? first->jvm : none, second ? second->jvm : none);
  return merged;
}

void json_read(tervane_json::Tag<ArgumentTemplate>, tervane_json::Reader& in, ArgumentTemplate& out) {
  // Read whole before it is interpreted: a key repeated inside the object keeps its last
  // value instead of failing.
  const tervane_json::Value entry = in.read_value();
  const tervane_json::ValueRef ref = entry.ref();
  if (const auto text = ref.as_string()) {
    out = ArgumentTemplate::plain(std::string(*text));
    return;
  }
  if (!ref.is_object()) in.fail(fmt::format("argument must be a string or object, got {}", ref.dump()));

  ArgumentTemplate::Guarded guarded;
  if (const auto rules = ref.find("rules")) {
    auto read = tervane_json::read<std::vector<CompatibilityRule>>(*rules);
    // The code after this relies on fail not returning, as the result is dereferenced next.
    if (!read) in.fail(read.error().reason());
    guarded.rules = std::move(*read);
  }
  auto value = ref.find("value");
  // "values" is consulted only when "value" is missing.
  if (!value) value = ref.find("values");
  if (!value) in.fail("missing field `value`");
  if (const auto text = value->as_string()) {
    guarded.value.emplace_back(*text);
  } else if (value->is_array()) {
    for (std::size_t i = 0; i < value->size(); ++i) {
      // Entries that are not strings are skipped without an error: ["a", 1, "b"] becomes a and b.
      if (const auto item = value->at(i).as_string()) guarded.value.emplace_back(*item);
    }
  } else {
    in.fail(fmt::format("argument value must be a string or string array, got {}", value->dump()));
  }
  out.form = std::move(guarded);
}

// Guarded arguments are written in one shape whatever the input was: "value" is an array even if
// it was read from a single string or from "values".
void json_write(tervane_json::Writer& out, const ArgumentTemplate& argument) {
  if (const auto* text = std::get_if<std::string>(&argument.form)) {
    out.string(*text);
    return;
  }
  const auto& guarded = std::get<ArgumentTemplate::Guarded>(argument.form);
  out.begin_object();
  out.key("rules");
  tervane_json::Codec<std::vector<CompatibilityRule>>::write(out, guarded.rules);
  out.key("value");
  tervane_json::Codec<std::vector<std::string>>::write(out, guarded.value);
  out.end_object();
}

tervane_json::Record<ArgumentGroups> json_record(tervane_json::Tag<ArgumentGroups>) {
  using namespace tervane_json;
  return Record<ArgumentGroups>("struct ArgumentGroups", DefaultFields)
      .field("game", &ArgumentGroups::game)
      .field("jvm", &ArgumentGroups::jvm);
}

// With name set to Steve, "hi ${name} ${x}" becomes "hi Steve ${x}".
std::string expand_variables(std::string_view text, const Variables& variables) {
  std::string out;
  out.reserve(text.size());
  std::string_view rest = text;
  while (true) {
    const auto open = rest.find("${");
    if (open == std::string_view::npos) {
      out.append(rest);
      return out;
    }
    out.append(rest.substr(0, open));
    const auto close = rest.find('}', open + 2);
    // Without a closing brace the remainder is ordinary text and is copied as it stands.
    if (close == std::string_view::npos) {
      out.append(rest.substr(open));
      return out;
    }
    const std::string_view name = rest.substr(open + 2, close - open - 2);
    if (const auto found = variables.find(name); found != variables.end()) {
      out.append(found->second);
    } else {
      // Copied with its braces, so a later check can still find and name the missing variable.
      out.append(rest.substr(open, close - open + 1));
    }
    // Continues behind the placeholder in the input, so inserted values are not scanned again and
    // a value containing "${...}" cannot cause a loop.
    rest = rest.substr(close + 1);
  }
}

}  // namespace tervane_minecraft::release
