#include "tervane_nbt/view.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_nbt/reader.hpp"
#include "tervane_nbt/writer.hpp"

namespace tervane_nbt {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A document `0A 00 00 <body>`: the root compound with an empty name.
Bytes view_doc(const Bytes& body) {
  Bytes out(3 + body.size(), 0x00);
  out[0] = 0x0A;
  std::copy(body.begin(), body.end(), out.begin() + 3);
  return out;
}

template <class T>
T big_endian_at(std::span<const std::uint8_t> bytes, std::size_t i) {
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  U v;
  std::memcpy(&v, bytes.data() + i * sizeof(T), sizeof(T));
  return static_cast<T>(std::byteswap(v));
}

// Whether `view` answers every question as the parsed `tag` does.
::testing::AssertionResult same(TagView view, const Tag& tag, const std::string& path = "root") {
  if (!view) return ::testing::AssertionFailure() << path << ": absent";
  if (view.kind() != tag.kind()) return ::testing::AssertionFailure() << path << ": kind differs";
  bool ok = std::visit(
      [&](const auto& value) -> bool {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_arithmetic_v<T>) {
          auto seen = view.value<T>();  // compared bit for bit, so that NaN matches itself
          return seen && std::memcmp(&*seen, &value, sizeof(T)) == 0;
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::string scratch;  // in place for plain text, decoded into it otherwise
          return view.string() == value && view.text(scratch) == std::optional<std::string_view>(value);
        } else if constexpr (std::is_same_v<T, Tag::ByteArray>) {
          auto bytes = view.array_bytes();
          return view.size() == value.size() &&
                 (value.empty() || std::memcmp(bytes.data(), value.data(), value.size()) == 0);
        } else if constexpr (std::is_same_v<T, Tag::IntArray> || std::is_same_v<T, Tag::LongArray>) {
          if (view.size() != value.size()) return false;
          for (std::size_t i = 0; i < value.size(); ++i) {
            if (big_endian_at<typename T::value_type>(view.array_bytes(), i) != value[i]) return false;
          }
          return true;
        } else if constexpr (std::is_same_v<T, Tag::List>) {
          if (view.size() != value.size()) return false;
          std::size_t i = 0;
          for (TagView element : view.elements()) {
            if (!same(element, value.at(i), path + "[" + std::to_string(i) + "]")) return false;
            ++i;
          }
          return i == value.size();
        } else {
          for (const auto& [key, child] : value) {
            if (!same(view.get(key), child, path + "." + key)) return false;
          }
          return !view.get("no such key \x01");
        }
      },
      tag.value());
  return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << path << ": content differs";
}

Tag view_sample() {
  return Tag(Tag::Compound{
      {"byte", Tag(std::int8_t{-5})},
      {"short", Tag(std::int16_t{-300})},
      {"int", Tag(std::int32_t{123456789})},
      {"long", Tag(std::int64_t{-1234567890123456789})},
      {"float", Tag(1.5f)},
      {"double", Tag(-2.25)},
      {"bytes", Tag(Tag::ByteArray{1, -2, 3})},
      {"text", Tag("caf\xC3\xA9 \xF0\x9F\x98\x80")},
      {"caf\xC3\xA9", Tag("named in full UTF-8")},
      {"list", Tag(Tag::List{Tag("a"), Tag("b")})},
      {"numbers", Tag(Tag::List{Tag(std::int16_t{1}), Tag(std::int16_t{-2})})},
      {"doubles", Tag(Tag::List{Tag(0.5), Tag(-0.25)})},
      {"empty list", Tag(Tag::List{})},
      {"nested", Tag(Tag::Compound{{"inner", Tag(Tag::List{Tag(Tag::Compound{{"x", Tag(std::int32_t{1})}}),
                                                           Tag(Tag::Compound{})})}})},
      {"lists", Tag(Tag::List{Tag(Tag::List{Tag(std::int8_t{1})}), Tag(Tag::List{})})},
      {"ints", Tag(Tag::IntArray{-1, 0, 2147483647})},
      {"longs", Tag(Tag::LongArray{-1, 9223372036854775807})},
  });
}

TEST(DocumentView, AnswersAsTheParsedTree) {
  Bytes bytes = to_bytes(view_sample());
  DocumentView view;
  ASSERT_TRUE(view.index(bytes).has_value());
  EXPECT_TRUE(same(view.root(), view_sample()));
  EXPECT_EQ(view.root().at({"nested", "inner"}).size(), 2u);
  EXPECT_FALSE(view.root().at({"int", "x"}));
  EXPECT_FALSE(view.root().get("int").value<std::int64_t>());  // exactly the stored kind
  EXPECT_FALSE(view.root().get("int").string());
  std::string scratch;
  EXPECT_FALSE(view.root().get("int").text(scratch));
  EXPECT_TRUE(view.root().get("int").array_bytes().empty());

  std::string_view keys[] = {"long", "missing", "short"};
  TagView found[3];
  view.root().get_each(keys, found);
  EXPECT_EQ(found[0].value<std::int64_t>(), -1234567890123456789);
  EXPECT_FALSE(found[1]);
  EXPECT_EQ(found[2].value<std::int16_t>(), -300);
}

TEST(DocumentView, NamesMatchAsDecodedAndTheLaterDuplicateWins) {
  // "k" twice; "A" written as the two-byte form C1 81; "é" in the format's own C3 A9.
  Bytes input = view_doc({0x01, 0x00, 0x01, 'k',  0x01, 0x01, 0x00, 0x01, 'k', 0x02,  //
                          0x01, 0x00, 0x02, 0xC1, 0x81, 0x03,                         //
                          0x01, 0x00, 0x02, 0xC3, 0xA9, 0x04,                         //
                          0x08, 0x00, 0x01, 's',  0x00, 0x02, 0xC0, 0x80, 0x00});
  auto tree = parse(input);
  ASSERT_TRUE(tree.has_value());
  DocumentView view;
  ASSERT_TRUE(view.index(input).has_value());
  EXPECT_TRUE(same(view.root(), *tree));
  EXPECT_EQ(view.root().get("k").value<std::int8_t>(), 2);
  EXPECT_EQ(view.root().get("A").value<std::int8_t>(), 3);
  EXPECT_EQ(view.root().get("\xC3\xA9").value<std::int8_t>(), 4);
  EXPECT_EQ(view.root().get("s").string(), std::string("\0", 1));
}

// A plain name, then the same name with its "A" in the two-byte form (C1 81) at every place of
// every short length: the second must be read as decoded, not as plain bytes, so that it wins,
// at the end of the document and with room after it.
TEST(DocumentView, NamesOfEveryLengthAndPlaceMatchAsDecoded) {
  for (std::size_t before = 0; before <= 9; ++before) {
    for (std::size_t after = 0; after <= 9; ++after) {
      for (bool room_after : {false, true}) {
        Bytes name(before, 'x');
        name.insert(name.end(), {0xC1, 0x81});
        name.insert(name.end(), after, 'y');
        const std::string plain = std::string(before, 'x') + "A" + std::string(after, 'y');
        Bytes body = {0x01, 0x00, static_cast<std::uint8_t>(plain.size())};
        body.insert(body.end(), plain.begin(), plain.end());
        body.push_back(0x05);
        body.insert(body.end(), {0x01, 0x00, static_cast<std::uint8_t>(name.size())});
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0x07);
        if (room_after) body.insert(body.end(), {0x08, 0x00, 0x01, 'z', 0x00, 0x02, 0xC3, 0xA9});
        body.push_back(0x00);
        Bytes input = view_doc(body);
        DocumentView view;
        ASSERT_TRUE(view.index(input).has_value());
        SCOPED_TRACE(::testing::Message() << before << " " << after << " " << room_after);
        EXPECT_EQ(view.root().get(plain).value<std::int8_t>(), 7);  // the later entry wins
        EXPECT_EQ(view.root().get(std::string(before, 'x') + "B" + std::string(after, 'y')).value<std::int8_t>(),
                  std::nullopt);
        auto tree = parse(input);
        ASSERT_TRUE(tree.has_value());
        EXPECT_TRUE(same(view.root(), *tree));
      }
    }
  }
}

// A document of `levels` compounds one inside the other around `innermost`.
Bytes nested(int levels, const Bytes& innermost) {
  Bytes body;
  for (int i = 0; i < levels; ++i) body.insert(body.end(), {0x0A, 0x00, 0x00});
  body.insert(body.end(), innermost.begin(), innermost.end());
  body.insert(body.end(), static_cast<std::size_t>(levels) + 1, 0x00);
  return view_doc(body);
}

TEST(DocumentView, FailsWhereAndHowParseFails) {
  std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"name length missing", {0x0A}},
      {"list root", {0x09, 0x00, 0x00}},
      {"unknown entry id", view_doc({0x0D, 0x00, 0x01, 'x'})},
      {"list of ends", view_doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x01})},
      {"empty list of ends", view_doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"lying byte array", view_doc({0x07, 0x00, 0x01, 'a', 0x7F, 0xFF, 0xFF, 0xFF, 0x01})},
      {"lying long array", view_doc({0x0C, 0x00, 0x01, 'a', 0x7F, 0xFF, 0xFF, 0xFF, 0x01})},
      {"lying list of numbers", view_doc({0x09, 0x00, 0x01, 'l', 0x03, 0x7F, 0xFF, 0xFF, 0xFF, 0x00})},
      {"lying list of texts", view_doc({0x09, 0x00, 0x01, 'l', 0x08, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00})},
      {"missing end", view_doc({0x01, 0x00, 0x01, 'b', 0x05})},
      {"short string", view_doc({0x08, 0x00, 0x01, 's', 0x00, 0x05, 'a'})},
      {"128 levels", nested(128, {})},
      {"129 levels", nested(129, {})},
      // Below the deepest compound a list's numbers sit one level deeper still: too deep before
      // their missing bytes count.
      {"numbers too deep and cut short", nested(128, {0x09, 0x00, 0x01, 'l', 0x01, 0x00, 0x00, 0x00, 0x09})},
      {"numbers too deep", nested(128, {0x09, 0x00, 0x01, 'l', 0x01, 0x00, 0x00, 0x00, 0x01, 0x07})},
      {"texts too deep", nested(128, {0x09, 0x00, 0x01, 'l', 0x08, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00})},
      {"scalar too deep", nested(129, {0x01, 0x00, 0x01, 'b', 0x01})},
  };
  DocumentView view;
  for (const auto& [name, input] : cases) {
    auto tree = parse(input);
    auto indexed = view.index(input);
    ASSERT_EQ(indexed.has_value(), tree.has_value()) << name;
    if (tree) {
      EXPECT_TRUE(same(view.root(), *tree)) << name;
    } else {
      EXPECT_EQ(indexed.error(), tree.error()) << name;
      EXPECT_FALSE(view.root()) << name;
    }
  }
}

// `skip_payload` over a document's root, after its id and name: where it ends, or its error.
std::expected<std::size_t, NbtError> skipped(const Bytes& input) {
  const std::size_t from = 3 + ((std::size_t{input[1]} << 8) | input[2]);
  auto end = skip_payload(0x0A, 0, input.data() + from, input.data() + input.size());
  if (!end) return std::unexpected(end.error());
  return static_cast<std::size_t>(*end - input.data());
}

// Skipping checks as parsing does: the first error alike, and a whole document passed to its end,
// for the hand-made cases of `FailsWhereAndHowParseFails` and for damaged copies of a document.
TEST(SkipPayload, EndsAndFailsWhereParseDoes) {
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"sample", to_bytes(view_sample())},
      {"unknown entry id", view_doc({0x0D, 0x00, 0x01, 'x'})},
      {"list of ends", view_doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x01})},
      {"empty list of ends", view_doc({0x09, 0x00, 0x01, 'l', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
      {"list of unknown ids", view_doc({0x09, 0x00, 0x01, 'l', 0x0D, 0x00, 0x00, 0x00, 0x01, 0x00})},
      {"lying int array", view_doc({0x0B, 0x00, 0x01, 'a', 0x7F, 0xFF, 0xFF, 0xFF, 0x01})},
      {"lying list of numbers", view_doc({0x09, 0x00, 0x01, 'l', 0x06, 0x7F, 0xFF, 0xFF, 0xFF, 0x00})},
      {"lying list of compounds", view_doc({0x09, 0x00, 0x01, 'l', 0x0A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00})},
      {"missing end", view_doc({0x01, 0x00, 0x01, 'b', 0x05})},
      {"short name", view_doc({0x01, 0x00, 0x09, 'b'})},
      {"128 levels", nested(128, {})},
      {"129 levels", nested(129, {})},
      {"numbers too deep", nested(128, {0x09, 0x00, 0x01, 'l', 0x01, 0x00, 0x00, 0x00, 0x01, 0x07})},
      {"compounds in a list too deep", nested(128, {0x09, 0x00, 0x01, 'l', 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00})},
      {"scalar too deep", nested(129, {0x01, 0x00, 0x01, 'b', 0x01})},
  };
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; ++round) {
    Bytes input = cases.front().second;
    const std::size_t at = 3 + rng() % (input.size() - 3);  // the root's id and name stay whole
    if (rng() % 2 == 0) {
      input[at] = static_cast<std::uint8_t>(rng());
    } else {
      input.resize(at);
    }
    cases.emplace_back("damaged " + std::to_string(round), std::move(input));
  }
  for (const auto& [name, input] : cases) {
    auto tree = parse(input);
    auto end = skipped(input);
    ASSERT_EQ(end.has_value(), tree.has_value()) << name;
    if (!tree) {
      EXPECT_EQ(end.error(), tree.error()) << name;
    } else if (!name.starts_with("damaged")) {
      EXPECT_EQ(*end, input.size()) << name;
    }
  }
}

// Damaged copies of a document: the view fails with the tree reader's error or agrees with it.
TEST(DocumentView, DamagedDocumentsAgreeWithTheTreeReader) {
  const Bytes original = to_bytes(view_sample());
  std::mt19937 rng(11);
  DocumentView view;
  int parsed = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes input = original;
    for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
      const std::size_t at = rng() % input.size();
      switch (rng() % 3) {
        case 0: input[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: input.resize(at); break;
        default: input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng())); break;
      }
      if (input.empty()) break;
    }
    auto tree = parse(input);
    auto indexed = view.index(input);
    ASSERT_EQ(indexed.has_value(), tree.has_value()) << "round " << round;
    if (tree) {
      ++parsed;
      ASSERT_TRUE(same(view.root(), *tree)) << "round " << round;
    } else {
      ASSERT_EQ(indexed.error(), tree.error()) << "round " << round;
    }
  }
  EXPECT_GT(parsed, 100);
}

// Indexing only some root entries: those answer as the tree does, the others are absent, and every
// damaged copy still fails exactly as the tree reader fails, wherever the damage lies.
TEST(DocumentView, RootKeysIndexOnlyTheirEntriesButCheckTheWhole) {
  static constexpr std::string_view keys[] = {"int", "nested", "caf\xC3\xA9"};
  const Tag tree = view_sample();
  const Bytes original = to_bytes(tree);
  DocumentView view;
  ASSERT_TRUE(view.index(original, keys).has_value());
  for (const auto& [key, value] : tree.get_if<Tag::Compound>() ? *tree.get_if<Tag::Compound>() : Tag::Compound{}) {
    const bool wanted = std::ranges::find(keys, std::string_view(key)) != std::end(keys);
    if (wanted) {
      EXPECT_TRUE(same(view.root().get(key), value, key));
    } else {
      EXPECT_FALSE(view.root().get(key)) << key;
    }
  }
  EXPECT_EQ((*view.root().at({"nested", "inner"}).elements().begin()).get("x").value<std::int32_t>(), 1);

  std::mt19937 rng(5);
  for (int round = 0; round < 4000; ++round) {
    Bytes input = original;
    const std::size_t at = rng() % input.size();
    if (rng() % 2 == 0) {
      input[at] = static_cast<std::uint8_t>(rng());
    } else {
      input.resize(at);
    }
    auto parsed = parse(input);
    auto indexed = view.index(input, keys);
    ASSERT_EQ(indexed.has_value(), parsed.has_value()) << "round " << round;
    if (!parsed) {
      ASSERT_EQ(indexed.error(), parsed.error()) << "round " << round;
    }
  }
}

// Every reader stops at the same tag once a document holds more than `kMaxTags`, the root
// included: a tag can take one byte of input but dozens in a tree. Entries that share one name
// count without growing the tree, so the tree reader is shown the limit itself.
TEST(TagLimit, EveryReaderStopsAtTheSameTag) {
  // The root holding `n` byte entries, all named "".
  auto entries = [](std::size_t n) {
    Bytes out(3 + 4 * n + 1, 0x00);
    out[0] = 0x0A;
    for (std::size_t i = 0; i < n; ++i) out[3 + 4 * i] = 0x01;
    return out;
  };
  // The root holding a list that declares `n` elements of id `element`, of which `present` bytes
  // of zeros follow: numbers, or empty compounds.
  auto elements = [](std::uint8_t element, std::size_t n, std::size_t present) {
    Bytes out{0x0A, 0x00, 0x00, 0x09, 0x00, 0x00, element};
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.resize(out.size() + present + 1, 0x00);
    return out;
  };
  // A list this long as a tree would take a gigabyte: the tree reader sees only the entries,
  // whose tree stays small.
  struct Case {
    const char* name;
    std::uint8_t element;  // of the list; 0 for entries
    std::size_t n;
    std::size_t present;
    std::optional<NbtError> error;
  };
  const Case cases[] = {
      {"entries up to the limit", 0, kMaxTags - 1, 0, std::nullopt},
      {"one entry more", 0, kMaxTags, 0, NbtError::too_large()},
      {"numbers up to the limit", 1, kMaxTags - 2, kMaxTags - 2, std::nullopt},
      {"one number more", 1, kMaxTags - 1, kMaxTags - 1, NbtError::too_large()},
      {"numbers past the limit, their bytes up to it", 1, kMaxTags - 1, kMaxTags - 3, NbtError::too_large()},
      {"numbers cut short before the limit", 1, kMaxTags - 1, kMaxTags - 4, NbtError::truncated()},
      {"compounds up to the limit", 10, kMaxTags - 2, kMaxTags - 2, std::nullopt},
      {"one compound more", 10, kMaxTags - 1, kMaxTags - 1, NbtError::too_large()},
  };
  static constexpr std::string_view other_keys[] = {"other"};
  DocumentView view;
  auto outcome = [](const auto& result) { return result ? std::nullopt : std::optional(result.error()); };
  for (const auto& c : cases) {
    const Bytes input = c.element != 0 ? elements(c.element, c.n, c.present) : entries(c.n);
    if (c.element == 0) {
      EXPECT_EQ(outcome(parse(input)), c.error) << c.name;
    }
    EXPECT_EQ(outcome(view.index(input)), c.error) << c.name;
    EXPECT_EQ(outcome(view.index(input, other_keys)), c.error) << c.name;
    EXPECT_EQ(outcome(skipped(input)), c.error) << c.name;
  }
}

}  // namespace
}  // namespace tervane_nbt
