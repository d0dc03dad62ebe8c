/*
 * Pins the JSON form of the records, the release ids and the memory rule. The JSON tests go
 * through tervane_json's read and write functions, so they exercise the field tables rather than
 * calling them directly. Expected texts and message parts are literal, which means that renaming a
 * key, moving a field or rewording an error shows up here. Table-driven tests hold their inputs in
 * a local Case struct and run the same checks on each row.
 */
#include "tervane_core/instances/instance_record.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "tervane_core/instances/store_error.hpp"
#include "tervane_json/json.hpp"

namespace tervane_core::instances {
namespace {

// Gives just the three required keys; the expectations then show which value each left-out key
// takes. The assertion comes first because reading through a failed result would be undefined.
TEST(InstanceRecordJson, MinimalRecordTakesDefaults) {
  auto record = tervane_json::read<InstanceRecord>(R"({"id":"a","name":"A","game_version":"1.21.1"})");
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->loader, Loader::Vanilla);
  EXPECT_FALSE(record->favorite);
  EXPECT_EQ(record->created_at, 0u);
  EXPECT_FALSE(record->last_played);
  EXPECT_EQ(record->play_seconds, 0u);
  EXPECT_FALSE(record->installed);
  EXPECT_EQ(record->settings, InstanceSettings{});
  EXPECT_FALSE(record->source_project);
}

TEST(InstanceRecordJson, RefusesWhatItMustRefuse) {
  struct Case {
    const char* text;
    const char* message_part;
  };
  // The rows cover a missing key, a repeated key, the release word and the display name used in
  // place of the loader tag, a negative and a fractional number for unsigned fields, null for a
  // plain bool, and documents that are not objects.
  for (const Case& c : {
           Case{R"({"id":"a","name":"A"})", "missing field `game_version`"},
           Case{R"({"id":"a","id":"b","name":"A","game_version":"1"})", "duplicate field `id`"},
           Case{R"({"id":"a","name":"A","game_version":"1","loader":"neoforge"})",
                "expected one of `vanilla`, `fabric`, `forge`, `neo_forge`, `quilt`"},
           Case{R"({"id":"a","name":"A","game_version":"1","loader":"NeoForge"})", "unknown variant"},
           Case{R"({"id":"a","name":"A","game_version":"1","play_seconds":-1})", ""},
           Case{R"({"id":"a","name":"A","game_version":"1","created_at":1.5})", ""},
           Case{R"({"id":"a","name":"A","game_version":"1","favorite":null})", ""},
           Case{R"([])", ""},
           Case{R"("x")", "struct InstanceRecord"},
       }) {
    auto record = tervane_json::read<InstanceRecord>(c.text);
    // Ends the whole test at the first text wrongly accepted, since error() may not be called on a
    // result that holds a value.
    ASSERT_FALSE(record) << c.text;
    // Looks for a part of the message, so the wording around it may change without breaking the
    // row.
    EXPECT_NE(record.error().message().find(c.message_part), std::string::npos)
        << c.text << " -> " << record.error().message();
  }
}

// A loader may be written as a bare string or as an object with the tag as its single key and null
// as its value; both give the same enumerator.
TEST(InstanceRecordJson, ReadsLoaderTagInBothForms) {
  for (const char* loader : {R"("neo_forge")", R"({"neo_forge":null})"}) {
    // The std::string around the first literal is needed: two char pointers cannot be joined with
    // +.
    auto record = tervane_json::read<InstanceRecord>(
        std::string(R"({"id":"a","name":"A","game_version":"1","loader":)") + loader + "}");
    ASSERT_TRUE(record) << loader;
    EXPECT_EQ(record->loader, Loader::NeoForge);
  }
}

TEST(InstanceRecordJson, WritesEveryKeyInOrderAndReadsBack) {
  InstanceRecord record{.id = "a", .name = "A", .game_version = "1.21.1"};
  auto text = tervane_json::write_compact(record);
  ASSERT_TRUE(text);
  // Compares the complete text, including the nested `launch` object, so a key added to the launch
  // settings changes this literal too.
  EXPECT_EQ(*text, R"({"id":"a","name":"A","game_version":"1.21.1","loader":"vanilla","loader_version":null,)"
                   R"("favorite":false,"created_at":0,"last_played":null,"play_seconds":0,"installed":false,)"
                   R"("settings":{"java_path":null,"max_memory_mb":null,"min_memory_mb":null,"jvm_arguments":[],)"
                   R"("launch":{"window_width":null,"window_height":null,"fullscreen":null,"game_arguments":null,)"
                   R"("environment":null,"pre_launch":null,"wrapper":null,"post_exit":null,"after_launch":null,)"
                   R"("quick_play":null}},"source_project":null})");

  // Moves several fields off their defaults before the round trip; a field lost in writing or
  // reading would come back as its default and fail the comparison. The defaulted operator==
  // covers every member, nested settings included.
  record.loader = Loader::Quilt;
  record.loader_version = "0.26";
  record.last_played = 9;
  record.settings.max_memory_mb = 4096;
  record.settings.jvm_arguments = {"-XX:+UseG1GC"};
  record.source_project = "AANobbMI";
  auto again = tervane_json::read<InstanceRecord>(*tervane_json::write_pretty(record));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, record);
}

TEST(InstanceRecordJson, IndexFromEmptyObjectAndUnknownKeys) {
  auto index = tervane_json::read<Index>(R"({"future":[1,2]})");
  ASSERT_TRUE(index);
  // The unknown key `future` is skipped together with its array value, leaving a default Index.
  EXPECT_EQ(*index, Index{});
  auto settings = tervane_json::read<InstanceSettings>("{}");
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, InstanceSettings{});
  // An Index may omit its own keys, but a collection inside it may not omit `members`, and that
  // failure makes the whole read fail.
  EXPECT_FALSE(tervane_json::read<Index>(R"({"collections":[{"name":"x"}]})"));
}

// Changes one record step by step, so each expectation depends on the assignments before it.
// NeoForge comes first because its word in the id has no underscore, unlike its JSON tag.
TEST(InstanceRecord, ReleaseId) {
  InstanceRecord record{.id = "a", .name = "A", .game_version = "1.21.1", .loader = Loader::NeoForge};
  record.loader_version = "21.1.77";
  EXPECT_EQ(record.release_id(), "neoforge-loader-21.1.77-1.21.1");
  record.loader = Loader::Fabric;
  record.loader_version = "0.16.10";
  EXPECT_EQ(record.release_id(), "fabric-loader-0.16.10-1.21.1");
  record.loader_version = "";
  EXPECT_EQ(record.release_id(), std::nullopt);
  record.loader_version.reset();
  EXPECT_EQ(record.release_id(), std::nullopt);
  // A loader version is set on purpose here: for Vanilla it must be ignored and the game version
  // returned alone.
  record.loader = Loader::Vanilla;
  record.loader_version = "leftover";
  EXPECT_EQ(record.release_id(), "1.21.1");
}

TEST(InstanceSettings, ValidateMemory) {
  using Opt = std::optional<std::uint32_t>;
  struct Case {
    Opt game_min, game_max, default_min, default_max;
    bool accepted;
  };
  // Columns are game minimum, game maximum, default minimum, default maximum; {} is unset, while
  // 0u is set and out of range. The rows with 8192 and 4096 take one end from the game and the
  // other from the defaults, and fail because the minimum is larger. In the last row the defaults
  // 16384 and 1024 would fail as a pair, but the game's 2048 and 4096 replace both, so it passes.
  for (const Case& c : {
           Case{{}, {}, {}, {}, true},
           Case{{}, 0u, {}, {}, false},
           Case{{}, 1'048'577u, {}, {}, false},
           Case{{}, 1u, {}, {}, true},
           Case{{}, 1'048'576u, {}, {}, true},
           Case{8192u, {}, {}, 4096u, false},
           Case{{}, 4096u, 8192u, {}, false},
           Case{2048u, 4096u, 16384u, 1024u, true},
       }) {
    InstanceSettings settings;
    settings.min_memory_mb = c.game_min;
    settings.max_memory_mb = c.game_max;
    auto checked = settings.validate_memory(c.default_min, c.default_max);
    EXPECT_EQ(checked.has_value(), c.accepted);
    // error() is valid only on a failed result, so accepted rows skip the message check.
    if (!checked) {
      EXPECT_EQ(checked.error().message(), "instance memory values are out of range");
    }
  }
}

}  // namespace
}  // namespace tervane_core::instances
