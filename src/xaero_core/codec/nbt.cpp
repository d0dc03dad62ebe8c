/*
 * Walks tag records on a shared cursor, checking structure without building values. `skim_payload`
 * and `skim_compound` call each other for nested data and pass a depth that bounds the recursion.
 * The two readers sit on top: `read_named_nbt` copies the walked range as it stands, while
 * `read_state_nbt` rebuilds newer records entry by entry to rename keys. On failure the cursor
 * stays wherever the walk ended, so a caller cannot simply retry from there.
 */
#include "xaero_core/codec/nbt.hpp"

#include <string_view>

#include "tervane_text/modified_utf8.hpp"

namespace xaero_core::codec::nbt {
namespace {

constexpr std::uint8_t kEnd = 0;
constexpr std::uint8_t kString = 8;
constexpr std::uint8_t kList = 9;
constexpr std::uint8_t kCompound = 10;

std::unexpected<SkimFailure> fail() { return std::unexpected(SkimFailure{}); }

// Compares in 64 bits before narrowing, so a large count cannot shrink into a small valid one on
// the cast.
bool skip(Rd& rd, std::uint64_t n) { return n <= rd.left() && rd.take(static_cast<std::size_t>(n)).has_value(); }

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void put_name(std::vector<std::uint8_t>& out, std::string_view name) {
  out.push_back(static_cast<std::uint8_t>(name.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
}

}  // namespace

// Type 0 is refused here because an end tag has no payload. A list may still declare element type
// 0 if it has no elements, as its loop then never gets here.
std::expected<void, SkimFailure> skim_payload(Rd& rd, std::uint8_t type, unsigned depth) {
  if (depth > kMaxDepth || type < 1 || type > 12) {
    return fail();
  }
  switch (type) {
    case 1: return skip(rd, 1) ? std::expected<void, SkimFailure>() : fail();
    case 2: return skip(rd, 2) ? std::expected<void, SkimFailure>() : fail();
    case 3:
    case 5: return skip(rd, 4) ? std::expected<void, SkimFailure>() : fail();
    case 4:
    case 6: return skip(rd, 8) ? std::expected<void, SkimFailure>() : fail();
    case 7:
    case 11:
    case 12: {
      auto count = rd.i32();
      if (!count || *count < 0) {
        return fail();
      }
      // The largest product is 8 * (2^31 - 1), which fits easily in 64 bits.
      const std::uint64_t width = type == 7 ? 1 : type == 11 ? 4 : 8;
      return skip(rd, width * static_cast<std::uint64_t>(*count)) ? std::expected<void, SkimFailure>() : fail();
    }
    case kString: {
      auto length = rd.u16();
      return length && skip(rd, *length) ? std::expected<void, SkimFailure>() : fail();
    }
    case kList: {
      auto element = rd.u8();
      if (!element) {
        return fail();
      }
      auto count = rd.i32();
      if (!count) {
        return fail();
      }
      // A zero or negative count runs no iterations and is accepted as an empty list, unlike the
      // arrays above, where a negative count fails.
      for (std::int32_t i = 0; i < *count; ++i) {
        if (!skim_payload(rd, *element, depth + 1)) {
          return fail();
        }
      }
      return {};
    }
    default: {
      auto inner = skim_compound(rd, false, depth + 1);
      return inner ? std::expected<void, SkimFailure>() : fail();
    }
  }
}

// Entries are skimmed at depth + 1 and a compound among them adds one more, which is why each
// nested compound costs two levels.
std::expected<std::optional<std::string>, SkimFailure> skim_compound(Rd& rd, bool capture, unsigned depth) {
  if (depth > kMaxDepth || rd.left() == 0) {
    return fail();
  }
  std::optional<std::string> captured;
  for (;;) {
    auto type = rd.u8();
    if (!type) {
      return fail();
    }
    if (*type == kEnd) {
      return captured;
    }
    auto name_length = rd.u16();
    if (!name_length) {
      return fail();
    }
    auto name = rd.take(*name_length);
    if (!name) {
      return fail();
    }
    // Once a name is captured, later "Name" entries take the ordinary skim below. Nested compounds
    // are walked with `capture` off, so a "Name" inside "Properties" cannot be mistaken for the
    // block name.
    if (capture && !captured && *type == kString && as_text(*name) == "Name") {
      auto length = rd.u16();
      auto text = length ? rd.take(*length) : std::nullopt;
      if (!text) {
        return fail();
      }
      captured = tervane_text::decode_modified_utf8(*text);
      continue;
    }
    if (!skim_payload(rd, *type, depth + 1)) {
      return fail();
    }
  }
}

// Remembers where the record begins and copies the range only after the whole walk succeeds. A
// lone end tag is a complete one-byte record without a name.
std::expected<Record, SkimFailure> read_named_nbt(Rd& rd) {
  const std::size_t start = rd.pos();
  auto type = rd.u8();
  if (!type) {
    return fail();
  }
  Record record;
  if (*type != kEnd) {
    auto name_length = rd.u16();
    if (!name_length || !rd.take(*name_length)) {
      return fail();
    }
    if (*type == kCompound) {
      auto name = skim_compound(rd, true, 0);
      if (!name) {
        return fail();
      }
      record.name = std::move(*name);
    } else if (!skim_payload(rd, *type, 0)) {
      return fail();
    }
  }
  auto all = rd.data().subspan(start, rd.pos() - start);
  record.bytes.assign(all.begin(), all.end());
  return record;
}

// The renamed keys can differ in length from the stored ones, so the output is assembled piece by
// piece. Only top-level keys change; payloads are copied untouched. Older versions, and records
// whose root is not a compound, are copied verbatim.
std::expected<Record, SkimFailure> read_state_nbt(Rd& rd, std::uint16_t major) {
  if (major < 8 || rd.peek() != kCompound) {
    return read_named_nbt(rd);
  }
  Record record;
  std::vector<std::uint8_t>& out = record.bytes;
  const std::size_t start = rd.pos();
  rd.u8();
  auto root_name_length = rd.u16();
  if (!root_name_length || !rd.take(*root_name_length)) {
    return fail();
  }
  auto head = rd.data().subspan(start, rd.pos() - start);
  out.assign(head.begin(), head.end());
  if (rd.left() == 0) {
    return fail();
  }
  for (;;) {
    auto type = rd.u8();
    if (!type) {
      return fail();
    }
    if (*type == kEnd) {
      out.push_back(kEnd);
      return record;
    }
    auto name_length = rd.u16();
    auto name_bytes = name_length ? rd.take(*name_length) : std::nullopt;
    if (!name_bytes) {
      return fail();
    }
    const std::size_t payload_start = rd.pos();
    // Depth 1 matches what `skim_compound` gives the entries of a root at depth 0, so both paths
    // accept the same nesting.
    if (!skim_payload(rd, *type, 1)) {
      return fail();
    }
    auto payload = rd.data().subspan(payload_start, rd.pos() - payload_start);
    const std::string_view name = as_text(*name_bytes);
    std::string_view written_name = name;
    if (*type == kString && name == "id") {
      written_name = "Name";
      if (!record.name) {
        // The payload begins with its two-byte length, which the skim has already checked, so
        // dropping two bytes leaves just the text.
        record.name = tervane_text::decode_modified_utf8(payload.subspan(2));
      }
    } else if ((*type == kString && name == "Name") || (*type == kCompound && name == "Properties")) {
      continue;  // the newer keys of the same record win
    } else if (*type == kCompound && name == "properties") {
      written_name = "Properties";
    }
    out.push_back(*type);
    put_name(out, written_name);
    out.insert(out.end(), payload.begin(), payload.end());
  }
}

}  // namespace xaero_core::codec::nbt
