// Setting blocks from block strings: name[key=value,...]{block-entity data}. Only the default
// region is written; parsed strings are cached per document by their exact text.

#include <algorithm>

#include "kelvara/universal_schematic.hpp"
#include "kelvara/utils/enhanced_nbt_parser.hpp"

namespace kelvara::universal_schematic {
namespace {

// A fixed set of ASCII characters, independent of the locale and well defined for negative char
// values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// Keeps a stack of open brackets, and each closer must match the one on top. Quoted text is
// skipped, so the ']' inside [facing="]"] closes nothing.
std::expected<void, std::string> validate_nesting(std::string_view text) {
  char quote = 0;
  bool escaped = false;
  std::vector<char> open;
  for (char c : text) {
    if (quote != 0) {
      // Inside quotes a backslash hides the next character, so an escaped quote does not end the
      // string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[' || c == '{') {
      open.push_back(c);
    } else if (c == ']') {
      if (open.empty() || open.back() != '[') return fail("Unmatched or misordered ']' in block string");
      open.pop_back();
    } else if (c == '}') {
      if (open.empty() || open.back() != '{') return fail("Unmatched or misordered '}' in block string");
      open.pop_back();
    }
  }
  // Tested before the stack: chest{'a} leaves both a quote and a brace open, and the quote is the
  // one reported.
  if (quote != 0) return fail("Unterminated quoted string in block string");
  if (!open.empty()) return fail("Unclosed delimiter in block string");
  return {};
}

// The text between the first '{' and a final '}', when the text has both.
std::optional<std::string_view> braced_part(std::string_view text) {
  const std::size_t brace = text.find('{');
  if (brace == std::string_view::npos || brace + 1 == text.size() || text.back() != '}') return std::nullopt;
  // The 2 takes off both braces: in "a{bc}" the brace is at 1 and the size is 5, so two characters
  // from index 2 remain. "a{}" gives an empty view, which differs from nullopt.
  return text.substr(brace + 1, text.size() - brace - 2);
}

}  // namespace

// Folds a refusal and an error into false; try_set_block_str keeps the message.
bool UniversalSchematic::set_block_str(std::int32_t x, std::int32_t y, std::int32_t z, std::string_view text) {
  auto result = try_set_block_str(x, y, z, text);
  return result && *result;
}

std::expected<bool, std::string> UniversalSchematic::try_set_block_str(std::int32_t x, std::int32_t y, std::int32_t z,
                                                                       std::string_view text) {
  // A lone closing bracket also goes to the parser, so it is reported instead of becoming part of
  // a name. Text without brackets skips trimming and the cache, and its spaces stay in the name.
  if (text.find_first_of("[]{}") != std::string_view::npos) return set_block_from_string(x, y, z, text);
  // A bare name needs no parsing: it is found or appended by name.
  place_fresh_default_region(x, y, z);
  // The box must hold the position before set_block_index runs; if the region cannot grow, nothing
  // is written to the palette or the block entities.
  if (!default_region.bounding_box.contains(x, y, z) && !default_region.expand_to_fit(x, y, z)) return false;
  default_region.set_block_index(x, y, z, default_region.get_or_insert_palette_by_name(text));
  // Data filed for the previous block would otherwise stay attached to the new one.
  if (!default_region.block_entities.empty()) default_region.block_entities.remove({x, y, z});
  return true;
}

std::expected<bool, std::string> UniversalSchematic::set_block_from_string(std::int32_t x, std::int32_t y,
                                                                           std::int32_t z, std::string_view text) {
  // Simulation tags are caught before parsing so that they get their own messages. Only an exact
  // piece matches: "{ simulate=true}" has a leading space and goes on to the NBT parser.
  if (auto inner = braced_part(text)) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
      const std::size_t comma = inner->find(',', start);
      // For the last piece comma is npos, and substr cuts the huge length down to what is left.
      // Empty braces give one empty piece.
      pieces.push_back(inner->substr(start, comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    for (std::string_view piece : pieces) {
      if (piece == "simulate=true" || piece == "simulate=world") {
        if (pieces.size() == 1) {
          return fail(
              "simulation tags need the tick engine \xE2\x80\x94 build with the `bridge` and `mc-tick` features "
              "(both part of `bridge-full`)");
        }
        return fail("simulate must be the only tag in the braces \xE2\x80\x94 set other NBT in a separate call");
      }
    }
  }
  // Parsing comes before any write, so a malformed string leaves the region untouched.
  auto parsed = parse_block_string_cached(text);
  if (!parsed) return std::unexpected(parsed.error());
  if (!set_block(x, y, z, parsed->state)) return false;
  // Removed even when the string carries no data, so chest{} over a filled chest clears its block
  // entity.
  default_region.block_entities.remove({x, y, z});
  if (parsed->nbt) {
    // The map is shared with the cache and with other blocks set from the same text; it is const,
    // so it has to be replaced and not edited.
    default_region.block_entities.insert(
        {x, y, z}, block_entity::generic::BlockEntity(parsed->state.name, {x, y, z}, parsed->nbt));
  }
  return true;
}

std::expected<ParsedBlock, std::string> UniversalSchematic::parse_block_string_cached(std::string_view text) {
  const std::string key(text);
  if (auto found = block_string_cache.find(key); found != block_string_cache.end()) return found->second;
  auto parsed = parse_block_string(text);
  // Failures are not cached; the same bad text is parsed again each time.
  if (!parsed) return std::unexpected(parsed.error());
  ParsedBlock block{std::move(parsed->first), nullptr};
  // has_record follows the data and overrides the text:
  // minecraft:jukebox[has_record=true]{signal=0} ends up false. Only the full id matches, so plain
  // "jukebox" is left alone. This must run before the map is moved into block.nbt, because has_key
  // still reads it.
  if (block.state.name == "minecraft:jukebox") {
    block.state.set_property("has_record", parsed->second && parsed->second->has_key("RecordItem") ? "true" : "false");
  }
  if (parsed->second) block.nbt = std::make_shared<const nbt::NbtMap>(std::move(*parsed->second));
  block_string_cache.emplace(key, block);
  return block;
}

// Splits at the first '{' into state and data, then splits the state at its first '['. The data is
// parsed last, because its parser needs the block name.
std::expected<std::pair<BlockState, std::optional<nbt::NbtMap>>, std::string> UniversalSchematic::parse_block_string(
    std::string_view text) {
  if (!text.empty()) {
    if (auto valid = validate_nesting(text); !valid) return std::unexpected(valid.error());
  }
  std::string_view block_part = text;
  std::optional<std::string_view> nbt_text;
  if (const std::size_t brace = text.find('{'); brace != std::string_view::npos) {
    nbt_text = braced_part(text);
    // Balanced braces are not enough: chest{}x passes the nesting check but does not end in '}'.
    if (!nbt_text) return fail("Missing block entity closing brace");
    block_part = text.substr(0, brace);
  }
  // Only the outer ends are trimmed, so "stone [a=b]" keeps the name "stone " with its space.
  block_part = trim(block_part);
  BlockState state;
  BlockState::Properties pairs;
  const std::size_t bracket = block_part.find('[');
  if (bracket == std::string_view::npos) {
    state.name = std::string(block_part);
  } else {
    state.name = std::string(block_part.substr(0, bracket));
    std::string_view rest = block_part.substr(bracket + 1);
    // Catches text after the list, as in chest[facing=north]x.
    if (rest.empty() || rest.back() != ']') return fail("Missing properties closing bracket");
    rest.remove_suffix(1);
    for (std::size_t start = 0;;) {
      const std::size_t comma = rest.find(',', start);
      const std::string_view piece = rest.substr(start, comma - start);
      const std::size_t eq = piece.find('=');
      // An empty piece has no '=', so both "[]" and the trailing comma in "[a=b,]" are refused
      // here.
      if (eq == std::string_view::npos) return fail("Missing property key or value");
      const std::string_view key = trim(piece.substr(0, eq));
      // The loops below strip quotes of either kind from each end, so 'north' becomes north.
      std::string_view value = trim(piece.substr(eq + 1));
      while (!value.empty() && (value.front() == '\'' || value.front() == '"')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == '\'' || value.back() == '"')) value.remove_suffix(1);
      // Tested after the quotes are gone, so a='' counts as an empty value.
      if (key.empty() || value.empty() || value.find('=') != std::string_view::npos)
        return fail("Malformed block property");
      pairs.emplace_back(key, value);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  // Sorting makes strings that differ only in property order yield equal states, and so the same
  // palette entry.
  state = std::move(state).with_properties(std::move(pairs));
  std::optional<nbt::NbtMap> data;
  if (nbt_text) {
    auto parsed = utils::enhanced_nbt_parser::parse_enhanced_nbt(state.name, *nbt_text);
    if (!parsed) return std::unexpected(parsed.error());
    // An empty map counts as no data, so chest{} files no block entity.
    if (!parsed->empty()) data = std::move(*parsed);
  }
  return std::pair{std::move(state), std::move(data)};
}

}  // namespace kelvara::universal_schematic
