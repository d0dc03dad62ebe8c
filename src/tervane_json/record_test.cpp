// Records shaped like the stored documents (release files, catalogues, settings), read and written
// through their tables.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_json {
namespace {

struct DownloadDescriptor {
  std::optional<std::string> url;
  std::optional<std::string> sha1;
  std::uint64_t size = 0;
  std::optional<std::string> path;
  // Lets the flatten test compare a whole value at once. AssetCatalog has no such operator, so
  // Comparable is false for it and a field of that type gets no equal callback.
  bool operator==(const DownloadDescriptor&) const = default;
};

// With Default on each field, `{}` is a complete descriptor, as the "client" entry in the tests
// below shows. A number in its place still fails, because a record needs an object or an array.
Record<DownloadDescriptor> json_record(Tag<DownloadDescriptor>) {
  return Record<DownloadDescriptor>("struct DownloadDescriptor")
      .field("url", &DownloadDescriptor::url, Default)
      .field("sha1", &DownloadDescriptor::sha1, Default)
      .field("size", &DownloadDescriptor::size, Default)
      .field("path", &DownloadDescriptor::path, Default);
}

struct AssetCatalog {
  std::string id;
  std::string url;
  std::optional<std::string> sha1;
  std::uint64_t size = 0;
  std::uint64_t total_size = 0;
};

// `id` and `url` carry no flag and are not optional, so they must be present. `sha1` could be
// missing from an object without its flag; Default is what also lets the array form stop after two
// elements. The sizes lack SkipDefault, so a zero is written.
Record<AssetCatalog> json_record(Tag<AssetCatalog>) {
  return Record<AssetCatalog>("struct AssetCatalog")
      .field("id", &AssetCatalog::id)
      .field("url", &AssetCatalog::url)
      .field("sha1", &AssetCatalog::sha1, Default)
      .field("size", &AssetCatalog::size, Default)
      .field("totalSize", &AssetCatalog::total_size, Default);
}

struct JavaRequirement {
  std::string component;
  std::uint32_t major_version = 0;
};

// Neither member is optional or defaulted, so leaving out either key fails. The table has no rest
// and no DenyUnknown, so other keys in the object are skipped.
Record<JavaRequirement> json_record(Tag<JavaRequirement>) {
  return Record<JavaRequirement>("struct JavaRequirement")
      .field("component", &JavaRequirement::component)
      .field("majorVersion", &JavaRequirement::major_version);
}

struct IdentifiedDownload {
  std::string id;
  DownloadDescriptor download;
};

// flatten copies the descriptor's four fields into this table with their offsets shifted by the
// position of `download`. The resulting key order is id, url, sha1, size, path, which is also the
// written order.
Record<IdentifiedDownload> json_record(Tag<IdentifiedDownload>) {
  return Record<IdentifiedDownload>("struct IdentifiedDownload")
      .field("id", &IdentifiedDownload::id)
      .flatten(&IdentifiedDownload::download);
}

enum class RuleDecision { Allow, Disallow };

// The table stores the enumerators as integers, Allow as 0 and Disallow as 1. The order of the
// pairs sets the order of the texts in the "expected `allow` or `disallow`" message.
Enumeration<RuleDecision> json_enum(Tag<RuleDecision>) {
  return {"enum RuleDecision", {{RuleDecision::Allow, "allow"}, {RuleDecision::Disallow, "disallow"}}};
}

struct PlatformRequirement {
  std::optional<std::string> name;
  std::optional<std::string> version;
  std::optional<std::string> arch;
};

// The members are optional, so DefaultFields changes nothing for the object form; it is the array
// form that may now end early.
Record<PlatformRequirement> json_record(Tag<PlatformRequirement>) {
  return Record<PlatformRequirement>("struct PlatformRequirement", DefaultFields)
      .field("name", &PlatformRequirement::name)
      .field("version", &PlatformRequirement::version)
      .field("arch", &PlatformRequirement::arch);
}

struct CompatibilityRule {
  RuleDecision action = RuleDecision::Allow;
  std::optional<PlatformRequirement> os;
  std::map<std::string, bool> features;
};

// DefaultFields makes short arrays valid: `["disallow"]` sets the action alone, and `[]` gives
// Allow, no `os` and no features. An empty `features` map is not written, since KeepEmpty is not
// set.
Record<CompatibilityRule> json_record(Tag<CompatibilityRule>) {
  return Record<CompatibilityRule>("struct CompatibilityRule", DefaultFields)
      .field("action", &CompatibilityRule::action)
      .field("os", &CompatibilityRule::os)
      .field("features", &CompatibilityRule::features);
}

struct LibraryDependency {
  std::string name;
  std::optional<std::string> url;
  std::vector<std::string> checksums;
  std::vector<CompatibilityRule> rules;
  std::map<std::string, Value> extra;
};

// Required on `name` overrides the record's DefaultFields, so it is the one key that must be
// given. The array form is ruled out twice, by ObjectOnly and by the catch-all. rest is called
// without a place, so unknown keys are written after the table's.
Record<LibraryDependency> json_record(Tag<LibraryDependency>) {
  return Record<LibraryDependency>("struct LibraryDependency", DefaultFields | ObjectOnly)
      .field("name", &LibraryDependency::name, Required)
      .field("url", &LibraryDependency::url)
      .field("checksums", &LibraryDependency::checksums)
      .field("rules", &LibraryDependency::rules)
      .rest(&LibraryDependency::extra);
}

struct ReleaseWire {
  std::optional<std::string> id;
  std::optional<std::string> main_class;
  std::optional<AssetCatalog> asset_index;
  std::optional<std::uint32_t> compliance_level;
  std::optional<JavaRequirement> java_version;
  std::vector<LibraryDependency> libraries;
  // Being an optional map, this behaves differently from `libraries`: null reads as absent, and a
  // present but empty map is still written as `{}`. An empty `libraries` list is left out, and
  // null is refused for it.
  std::optional<std::map<std::string, DownloadDescriptor>> downloads;
  std::vector<Value> patches;
  std::map<std::string, Value> extra;
};

// RestPlace::First sends the unknown keys out ahead of `id`, which makes replace_rest_entry run
// before any table field has been written. LibraryDependency covers the opposite order.
Record<ReleaseWire> json_record(Tag<ReleaseWire>) {
  return Record<ReleaseWire>("struct ReleaseWire", DefaultFields | ObjectOnly)
      .field("id", &ReleaseWire::id)
      .field("mainClass", &ReleaseWire::main_class)
      .field("assetIndex", &ReleaseWire::asset_index)
      .field("complianceLevel", &ReleaseWire::compliance_level)
      .field("javaVersion", &ReleaseWire::java_version)
      .field("libraries", &ReleaseWire::libraries)
      .field("downloads", &ReleaseWire::downloads)
      .field("patches", &ReleaseWire::patches)
      .rest(&ReleaseWire::extra, RestPlace::First);
}

struct RawEntry {
  std::optional<std::string> id;
  std::optional<std::string> type;
  std::optional<std::string> url;
};

// The fields are optional but have no Default, and that separates the two forms: an object may
// leave out any of them, while an array must supply an element for each, even if that element is
// null.
Record<RawEntry> json_record(Tag<RawEntry>) {
  return Record<RawEntry>("struct RawEntry")
      .field("id", &RawEntry::id)
      .field("type", &RawEntry::type)
      .field("url", &RawEntry::url);
}

struct ReadCase {
  std::string name;
  std::string text;
  std::string message;  // empty: the text reads
};

// gtest finds this by argument-dependent lookup and prints the case's name in place of its raw
// contents.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReleaseDocument : public ::testing::TestWithParam<ReadCase> {};

// message() includes the position, so a case pins both the wording and the place where reading
// stopped.
TEST_P(ReleaseDocument, reads_or_fails_with_the_exact_message) {
  auto wire = read<ReleaseWire>(GetParam().text);
  if (GetParam().message.empty()) {
    // gtest evaluates the streamed part only when the check fails, so error() is not called on a
    // successful result.
    EXPECT_TRUE(wire.has_value()) << wire.error().message();
  } else {
    // ASSERT leaves the test here if the text was read after all; going on would ask a successful
    // result for its error.
    ASSERT_FALSE(wire.has_value());
    EXPECT_EQ(wire.error().message(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReleaseDocument,
    ::testing::Values(
        ReadCase{"only_id", R"({"id":"1.20"})", ""},
        ReadCase{"id_twice", R"({"id":"a", "id":"b"})", "duplicate field `id` at line 1 column 15"},
        ReadCase{"unknown_twice", R"({"x":1, "x":2})", ""},
        ReadCase{"id_number", R"({"id": 5})", "invalid type: integer `5`, expected a string at line 1 column 8"},
        ReadCase{"top_array", R"(["a"])", "invalid type: sequence, expected struct ReleaseWire at line 1 column 0"},
        ReadCase{"top_string", R"("a")", "invalid type: string \"a\", expected struct ReleaseWire at line 1 column 3"},
        ReadCase{"libraries_null", R"({"libraries": null})",
                 "invalid type: null, expected a sequence at line 1 column 18"},
        ReadCase{"downloads_null", R"({"downloads": null})", ""},
        ReadCase{"compliance_negative", R"({"complianceLevel": -1})",
                 "invalid value: integer `-1`, expected u32 at line 1 column 22"},
        ReadCase{"compliance_too_big", R"({"complianceLevel": 4294967296})",
                 "invalid value: integer `4294967296`, expected u32 at line 1 column 30"},
        ReadCase{"compliance_fraction", R"({"complianceLevel": 1.5})",
                 "invalid type: floating point `1.5`, expected u32 at line 1 column 23"},
        ReadCase{"compliance_exponent", R"({"complianceLevel": 1e2})",
                 "invalid type: floating point `100.0`, expected u32 at line 1 column 23"},
        ReadCase{"compliance_max", R"({"complianceLevel": 4294967295})", ""},
        ReadCase{"asset_index_without_url", "{\"assetIndex\": {\n  \"id\": \"17\"\n}}",
                 "missing field `url` at line 3 column 1"},
        ReadCase{"asset_index_positional_short", R"({"assetIndex": ["17"]})",
                 "invalid length 1, expected struct AssetCatalog with 5 elements at line 1 column 21"},
        ReadCase{"asset_index_positional", R"({"assetIndex": ["17", "u"]})", ""},
        ReadCase{"asset_index_positional_long", R"({"assetIndex": ["17", "u", null, 1, 2, 3]})",
                 "trailing characters at line 1 column 40"},
        ReadCase{"asset_index_positional_comma", R"({"assetIndex": ["17", "u", null, 1, 2,]})",
                 "trailing comma at line 1 column 39"},
        ReadCase{"java_without_major", R"({"javaVersion": {"component": "x", "extra": [1]}})",
                 "missing field `majorVersion` at line 1 column 48"},
        ReadCase{"java_wrong_kind", R"({"javaVersion": true})",
                 "invalid type: boolean `true`, expected struct JavaRequirement at line 1 column 20"},
        ReadCase{"library_without_name", R"({"libraries": [{"url": "x"}]})",
                 "missing field `name` at line 1 column 27"},
        ReadCase{"library_rules_twice", R"({"libraries": [{"name": "a:b:1", "rules": [], "rules": []}]})",
                 "duplicate field `rules` at line 1 column 53"},
        ReadCase{"library_rules_null", R"({"libraries": [{"name": "a:b:1", "rules": null}]})",
                 "invalid type: null, expected a sequence at line 1 column 46"},
        ReadCase{"library_positional", R"({"libraries": [["a:b:1"]]})",
                 "invalid type: sequence, expected struct LibraryDependency at line 1 column 15"},
        ReadCase{"rule_capital_action", R"({"libraries": [{"name": "a:b:1", "rules": [{"action": "Allow"}]}]})",
                 "unknown variant `Allow`, expected `allow` or `disallow` at line 1 column 61"},
        ReadCase{"rule_object_action",
                 R"({"libraries": [{"name": "a:b:1", "rules": [{"action": {"disallow": null}}]}]})", ""},
        ReadCase{"rule_positional", R"({"libraries": [{"name": "a:b:1", "rules": [["disallow"], []]}]})", ""},
        ReadCase{"rule_action_array", R"({"libraries": [{"name": "a:b:1", "rules": [{"action": []}]}]})",
                 "invalid type: sequence, expected enum RuleDecision at line 1 column 54"},
        ReadCase{"downloads_value_wrong", R"({"downloads": {"client": 3}})",
                 "invalid type: integer `3`, expected struct DownloadDescriptor at line 1 column 26"},
        ReadCase{"trailing", R"({"id":"a"} {})", "trailing characters at line 1 column 12"}),
    [](const auto& info) { return info.param.name; });

TEST(RecordReading, release_document_keeps_unknown_keys_and_reads_nested_records) {
  // The input mixes cases that must not disturb each other: a key differing from `mainClass` in
  // its first letter, a repeated unknown key, a repeated key inside a map member, and unknown keys
  // within a library.
  auto wire = read<ReleaseWire>(R"({
    "zeta": [1, {"b": 1, "a": 2}], "MainClass": "x", "id": " a ", "alpha": null, "alpha": 7,
    "assetIndex": {"id": "17", "url": "https://a", "totalSize": 9},
    "downloads": {"server": {"url": "s", "size": 3}, "client": {}, "client": {"sha1": "c"}},
    "libraries": [{"name": "g:a:1", "zz": true, "natives": {"linux": "x"}}],
    "patches": [{"op": "x"}]
  })");
  ASSERT_TRUE(wire.has_value()) << wire.error().message();
  // The surrounding spaces survive, so strings are taken over without trimming.
  EXPECT_EQ(wire->id, " a ");
  // Keys match exactly, so "MainClass" did not reach this member and went to the catch-all
  // instead.
  EXPECT_FALSE(wire->main_class.has_value());
  // Four unknown entries were given, but the two "alpha" entries share one slot: zeta, MainClass
  // and alpha remain. insert_or_assign lets the later value, 7, replace the null.
  ASSERT_EQ(wire->extra.size(), 3u);
  EXPECT_EQ(wire->extra.at("alpha").dump(), "7");
  EXPECT_EQ(wire->extra.at("MainClass").dump(), "\"x\"");
  // Inside a kept value the object's keys stay in input order, b before a, unlike the keys of the
  // catch-all map itself, which std::map sorts.
  EXPECT_EQ(wire->extra.at("zeta").dump(), R"([1,{"b":1,"a":2}])");
  EXPECT_EQ(wire->asset_index->total_size, 9u);
  EXPECT_EQ(wire->asset_index->size, 0u);
  ASSERT_TRUE(wire->downloads.has_value());
  // "client" appears twice. It is a map entry and not a table key, so the duplicate check does not
  // apply and the second value is the one found.
  EXPECT_EQ(wire->downloads->at("client").sha1, "c");
  EXPECT_EQ(wire->downloads->at("server").size, 3u);
  ASSERT_EQ(wire->libraries.size(), 1u);
  // Each library has a catch-all of its own; here it holds "zz" and "natives".
  EXPECT_EQ(wire->libraries[0].extra.size(), 2u);
  ASSERT_EQ(wire->patches.size(), 1u);
}

TEST(RecordWriting, release_document_writes_unknown_keys_first_then_table_order) {
  // "zeta" comes before "alpha" in the input and the table keys are out of order as well, so the
  // expected text cannot come from echoing the input.
  auto wire = read<ReleaseWire>(
      R"({"zeta": 1, "id": "x", "libraries": [], "downloads": {}, "alpha": {"k": 1e2}, "complianceLevel": 8})");
  ASSERT_TRUE(wire.has_value()) << wire.error().message();
  // The catch-all is a std::map, so alpha precedes zeta. The table keys then follow in table
  // order. The empty `libraries` is dropped while the empty `downloads` stays, and 1e2 comes back
  // as the floating point number 100.0.
  EXPECT_EQ(*write_pretty(*wire),
            "{\n  \"alpha\": {\n    \"k\": 100.0\n  },\n  \"zeta\": 1,\n  \"id\": \"x\",\n"
            "  \"complianceLevel\": 8,\n  \"downloads\": {}\n}");
  ReleaseWire only_id;
  only_id.id = "x";
  EXPECT_EQ(*write_pretty(only_id), "{\n  \"id\": \"x\"\n}");
  // With no member set, the pretty form is a bare `{}` without a line break inside.
  EXPECT_EQ(*write_pretty(ReleaseWire{}), "{}");
}

// The input text is not compared directly, because its catch-all keys are not sorted and its
// layout differs. The first written form is the reference: reading it and writing again must give
// the same bytes.
TEST(RecordWriting, what_the_writer_produces_reads_back_the_same) {
  std::string text = R"({"b": {"x": [1, 2.5, null]}, "a": "é", "id": "1.20", "mainClass": "M",
    "assetIndex": {"id": "17", "url": "u", "sha1": "s", "size": 1, "totalSize": 2},
    "complianceLevel": 1, "javaVersion": {"component": "j", "majorVersion": 21},
    "libraries": [{"name": "g:a:1", "url": "https://l/", "checksums": ["c"],
                   "rules": [{"action": "disallow", "os": {"name": "osx"}, "features": {"f": true}}], "q": 1}],
    "downloads": {"client": {"url": "c", "size": 5}}, "patches": [{"op": 1}]})";
  auto first = read<ReleaseWire>(text);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  auto pretty = write_pretty(*first);
  ASSERT_TRUE(pretty.has_value());
  auto second = read<ReleaseWire>(*pretty);
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(*write_pretty(*second), *pretty);
  // Repeats the check through a parsed tree, so the tree reader has to agree with the text reader
  // on the same document. The temporary tree lives until the end of the full expression, long
  // enough for the read that uses its ref.
  EXPECT_EQ(*write_compact(*read<ReleaseWire>(parse(*pretty)->ref())), *write_compact(*first));
}

// The maps are filled by hand because reading cannot produce this state: a key that matches a
// table field goes to that field and not to the catch-all.
TEST(RecordWriting, a_catch_all_entry_named_like_a_field_gives_way_in_place) {
  ReleaseWire first;
  first.id = "x";
  first.extra.emplace("id", Value("shadow"));
  first.extra.emplace("a", Value(1));
  first.extra.emplace("mainClass", Value("kept"));
  // The map is walked as a, id, mainClass. At "id" the field has a value, so "x" is written in the
  // entry's place and marked done, and the later table loop passes over it. `main_class` is
  // absent, so its plan is Skip and the entry "kept" is written under that key.
  EXPECT_EQ(*write_compact(first), R"({"a":1,"id":"x","mainClass":"kept"})");

  LibraryDependency last;
  last.name = "g:a:1";
  last.extra.emplace("name", Value("shadow"));
  last.extra.emplace("b", Value(true));
  // Here the table goes first. `name` is already done when the catch-all reaches its own "name",
  // so "shadow" is dropped and "b" is appended.
  EXPECT_EQ(*write_compact(last), R"({"name":"g:a:1","b":true})");
}

TEST(RecordWriting, library_with_only_a_name_round_trips_to_one_key) {
  auto library = read<LibraryDependency>(R"({"name": "g:a:1", "url": null, "rules": [], "z": 1, "b": [2]})");
  ASSERT_TRUE(library.has_value());
  // The null `url` became an absent optional and the empty `rules` list is left out, so neither
  // returns. "b" precedes "z" although the input had them the other way round, because the map
  // sorts its keys.
  EXPECT_EQ(*write_compact(*library), R"({"name":"g:a:1","b":[2],"z":1})");
}

TEST(RecordReading, flattened_record_reads_its_keys_beside_its_own) {
  // "sha1" stands before "id" to show that own and nested keys may be mixed freely. "other" is in
  // neither record, and with no catch-all its value is skipped.
  auto file = read<IdentifiedDownload>(R"({"sha1": "s", "id": "client-1.12.xml", "size": 877, "other": 1})");
  ASSERT_TRUE(file.has_value()) << file.error().message();
  EXPECT_EQ(file->id, "client-1.12.xml");
  EXPECT_EQ(file->download, (DownloadDescriptor{std::nullopt, "s", 877, std::nullopt}));
  // Own and nested fields are written into one flat object in table order. `url` and `path` are
  // absent optionals and are left out.
  EXPECT_EQ(*write_compact(*file), R"({"id":"client-1.12.xml","sha1":"s","size":877})");
  // flatten switches the array form off, so the array is refused as the wrong type and its length
  // is not looked at.
  auto positional = read<IdentifiedDownload>(R"(["x"])");
  ASSERT_FALSE(positional.has_value());
  EXPECT_EQ(positional.error().reason(), "invalid type: sequence, expected struct IdentifiedDownload");
  // Nested keys share the outer table and its seen array, so a repeat is caught just as for the
  // record's own keys.
  auto twice = read<IdentifiedDownload>(R"({"id": "x", "size": 1, "size": 2})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().reason(), "duplicate field `size`");
}

TEST(RecordReading, positional_form_needs_every_field_without_a_default) {
  // The form is chosen for each element separately: the first entry is an array, the second an
  // object that leaves out two keys without harm.
  auto six = read<std::vector<RawEntry>>(R"([["1.0", "release", "u"], {"id": "2"}])");
  ASSERT_TRUE(six.has_value()) << six.error().message();
  EXPECT_EQ((*six)[0].url, "u");
  EXPECT_EQ((*six)[1].id, "2");
  // The null counts as the element for `type`. The array then ends at index 2, where `url` has
  // neither an element nor a default, which gives "invalid length 2".
  auto short_entry = read<RawEntry>(R"(["1.0", null])");
  ASSERT_FALSE(short_entry.has_value());
  EXPECT_EQ(short_entry.error().message(),
            "invalid length 2, expected struct RawEntry with 3 elements at line 1 column 13");
  // An empty array fails at the first field, so the reported length is 0.
  auto empty = read<RawEntry>("[]");
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().reason(), "invalid length 0, expected struct RawEntry with 3 elements");
}

TEST(RecordReading, from_a_tree_by_the_same_table) {
  // Each top-level member is a separate input, read on its own below. The surrounding object is
  // not a record, so nothing checks its keys.
  auto tree = parse(R"({"libraries": [{"name": "g:a:1", "rules": [{"action": "allow"}], "x": {"y": 1}}],
                        "assetIndex": ["17", "u", null, 1, 2, 3], "javaVersion": {"component": 1},
                        "bad": {"name": "g:a:1", "rules": null}})");
  ASSERT_TRUE(tree.has_value());
  auto libraries = read<std::vector<LibraryDependency>>(*tree->find("libraries"));
  ASSERT_TRUE(libraries.has_value()) << libraries.error().message();
  EXPECT_EQ((*libraries)[0].extra.at("x").dump(), R"({"y":1})");

  auto long_array = read<AssetCatalog>(*tree->find("assetIndex"));
  ASSERT_FALSE(long_array.has_value());
  // All five fields found an element, and the sixth is surplus. The reported length is that of the
  // whole array, 6, whereas the text reader stops at the surplus element and reports trailing
  // characters.
  EXPECT_EQ(long_array.error().message(), "invalid length 6, expected fewer elements in array");
  // A tree carries no line or column, so the messages in this test end after the reason.
  EXPECT_FALSE(long_array.error().has_position());

  auto java = read<JavaRequirement>(*tree->find("javaVersion"));
  ASSERT_FALSE(java.has_value());
  EXPECT_EQ(java.error().message(), "invalid type: integer `1`, expected a string");

  auto bad = read<LibraryDependency>(*tree->find("bad"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "invalid type: null, expected a sequence");

  // A repeated key in text is refused; the tree parsed from it kept one value and reads fine.
  std::string twice = R"({"name": "g:a:1", "rules": [], "rules": [{"action": "disallow"}]})";
  EXPECT_FALSE(read<LibraryDependency>(twice).has_value());
  auto from_tree = read<LibraryDependency>(parse(twice)->ref());
  ASSERT_TRUE(from_tree.has_value());
  // The first "rules" was an empty list, so finding a rule at index 0 shows that the later value
  // was kept.
  EXPECT_EQ(from_tree->rules.at(0).action, RuleDecision::Disallow);
}

TEST(RecordWriting, to_value_matches_the_text_form) {
  auto wire = read<ReleaseWire>(R"({"id": "x", "alpha": [1], "assetIndex": {"id": "1", "url": "u"}})");
  ASSERT_TRUE(wire.has_value());
  auto tree = to_value(*wire);
  ASSERT_TRUE(tree.has_value());
  // Compares the tree writer with the text writer, then pins the exact text, so that both being
  // wrong in the same way would still be noticed.
  EXPECT_EQ(tree->dump(), *write_compact(*wire));
  // `sha1` is absent and left out, but `size` and `totalSize` appear as 0: a zero is only dropped
  // with SkipDefault. The unknown "alpha" leads because of RestPlace::First.
  EXPECT_EQ(tree->dump(), R"({"alpha":[1],"id":"x","assetIndex":{"id":"1","url":"u","size":0,"totalSize":0}})");
}

// Settings-like records: every key may be missing, some are written as null, lists always.
enum class Source { OfficialOnly, OfficialFirst, MirrorFirst };

// The label does not have to match the C++ name; it appears in messages such as a wrong JSON type.
// With three texts the failure lists them after "expected one of".
Enumeration<Source> json_enum(Tag<Source>) {
  return {"enum DownloadSourcePreference",
          {{Source::OfficialOnly, "official_only"},
           {Source::OfficialFirst, "official_first"},
           {Source::MirrorFirst, "mirror_first"}}};
}

struct Settings {
  std::uint32_t schema = 0;
  std::optional<std::uint32_t> max_memory;
  std::vector<std::string> roots;
  std::optional<Source> source;
  bool auto_update = true;
  std::uint8_t library_sort = 0;
  // An optional with a value from the start separates the two ways of saying nothing: a missing
  // key keeps "0.2.4", while null clears the member.
  std::optional<std::string> notes_seen = "0.2.4";
  // Nonzero initial values show that SkipDefault compares with the member's initialiser and not
  // with zero.
  std::int64_t offset = -3;
  double scale = 1.0;
};

// `max_memory` and `source` are both absent at first but are written differently: WriteNull gives
// null for the one, and the other is left out. KeepEmpty does the same service for the empty
// `roots` list.
Record<Settings> json_record(Tag<Settings>) {
  return Record<Settings>("struct LauncherSettings", DefaultFields)
      .field("schema", &Settings::schema)
      .field("max_memory", &Settings::max_memory, WriteNull)
      .field("roots", &Settings::roots, KeepEmpty)
      .field("source", &Settings::source)
      .field("auto_update", &Settings::auto_update)
      .field("library_sort", &Settings::library_sort)
      .field("notes_seen", &Settings::notes_seen)
      .field("offset", &Settings::offset, SkipDefault)
      .field("scale", &Settings::scale, SkipDefault);
}

TEST(RecordReading, every_key_may_be_missing_and_defaults_hold) {
  auto settings = read<Settings>("{}");
  ASSERT_TRUE(settings.has_value());
  EXPECT_TRUE(settings->auto_update);
  EXPECT_EQ(settings->notes_seen, "0.2.4");
  // `offset` and `scale` still equal -3 and 1.0, so SkipDefault removes them. `auto_update` and
  // `library_sort` also hold their initial values but have no such flag and are written.
  EXPECT_EQ(*write_compact(*settings),
            R"({"schema":0,"max_memory":null,"roots":[],"auto_update":true,"library_sort":0,"notes_seen":"0.2.4"})");
  // Null is accepted here because these three members are optional. The integer 2 given for
  // `scale` is a valid double.
  auto nulls = read<Settings>(R"({"notes_seen": null, "source": null, "max_memory": null, "offset": -9, "scale": 2})");
  ASSERT_TRUE(nulls.has_value()) << nulls.error().message();
  EXPECT_FALSE(nulls->notes_seen.has_value());
  EXPECT_EQ(nulls->offset, -9);
  EXPECT_EQ(nulls->scale, 2.0);
  // `notes_seen` is now absent and disappears, while `offset` and `scale` differ from their
  // initial values and show up. The double is written as 2.0, so it stays a floating point number.
  EXPECT_EQ(*write_compact(*nulls),
            R"({"schema":0,"max_memory":null,"roots":[],"auto_update":true,"library_sort":0,"offset":-9,"scale":2.0})");
}

TEST(RecordReading, settings_values_are_checked_by_kind_and_width) {
  struct Case {
    std::string text;
    std::string reason;
  };
  // The numeric cases sit just outside their ranges: 256 and -1 for eight unsigned bits, and
  // 9223372036854775808, which is 2 to the 63rd and one more than the largest signed 64-bit value.
  // `-0` reads as the floating point number -0.0, so an integer member refuses it as a wrong type.
  // The "Mirror_first" case differs from a known text in one capital letter.
  std::vector<Case> cases = {
      {R"({"source": "Mirror_first"})",
       "unknown variant `Mirror_first`, expected one of `official_only`, `official_first`, `mirror_first`"},
      {R"({"library_sort": 256})", "invalid value: integer `256`, expected u8"},
      {R"({"library_sort": -1})", "invalid value: integer `-1`, expected u8"},
      {R"({"offset": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"offset": -0})", "invalid type: floating point `-0.0`, expected i64"},
      {R"({"auto_update": null})", "invalid type: null, expected a boolean"},
      {R"({"roots": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"roots": {}})", "invalid type: map, expected a sequence"},
      {R"({"scale": "1"})", "invalid type: string \"1\", expected f64"},
      {R"({"schema": 1, "schema": 1})", "duplicate field `schema`"},
  };
  for (const auto& c : cases) {
    auto settings = read<Settings>(c.text);
    ASSERT_FALSE(settings.has_value()) << c.text;
    // reason() leaves the position out, so the table above needs no columns; the next check only
    // asks that there is one.
    EXPECT_EQ(settings.error().reason(), c.reason) << c.text;
    EXPECT_TRUE(settings.error().has_position());
  }
}

struct Look {
  std::string wallpaper = "world";
  std::uint16_t scale = 100;
};

// Only `wallpaper` takes NullDefault, so the two fields show null accepted and null refused within
// one record. Unlike `notes_seen`, it is a plain string and could not represent an absent value.
Record<Look> json_record(Tag<Look>) {
  return Record<Look>("struct Look", DefaultFields)
      .field("wallpaper", &Look::wallpaper, NullDefault)
      .field("scale", &Look::scale);
}

TEST(RecordReading, null_default_keeps_the_initial_value) {
  auto look = read<Look>(R"({"wallpaper": null, "scale": 130})");
  ASSERT_TRUE(look.has_value()) << look.error().message();
  // read_field consumed the null and copied "world" from the table's default instance. Without the
  // flag the string reader would have met the null.
  EXPECT_EQ(look->wallpaper, "world");
  EXPECT_EQ(look->scale, 130);
  // DefaultFields covers a missing key, not a null value, so `scale` still refuses null.
  EXPECT_EQ(read<Look>(R"({"scale": null})").error().reason(), "invalid type: null, expected u16");
  // One element is enough for the array form, because DefaultFields lets `scale` be missing at the
  // end.
  EXPECT_EQ(read<Look>(R"(["pic"])")->wallpaper, "pic");
}

}  // namespace
}  // namespace tervane_json
