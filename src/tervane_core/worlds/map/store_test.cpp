/*
 * Checks the stored annotations, seeds and links against a real database file in a temporary
 * folder. The fixture opens that database once and registers two games, so a test can show that
 * rows of one stay out of reach of the other. Tests call the store by path, as its users do, and
 * open a connection of their own only to look at the raw columns or to damage them. The last two
 * tests cover the seed text and the route length, which need no database.
 */
#include "tervane_core/worlds/map/store.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_core/storage/database.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::map {
namespace {

using annotations::Annotation;
using annotations::AnnotationKind;

class WorldMapStore : public ::testing::Test {
 protected:
  // The rows in `instances` must exist before any test writes: the store refuses annotations of an
  // unknown game and drops its seeds and links.
  void SetUp() override {
    auto connection = storage::database::open(db);
    ASSERT_TRUE(connection);
    for (const char* id : {"game", "other"}) {
      ASSERT_TRUE(connection->run(
          "INSERT INTO instances (position,id,name,game_version,loader,favorite,created_at,play_seconds,installed,"
          "jvm_arguments) VALUES (0,?1,?1,'1.21','vanilla',0,0,0,1,'[]')",
          id));
    }
  }

  // A valid annotation of the game "game", from which the tests change one thing at a time. The
  // empty dimension is stored as "Overworld".
  static Annotation marker(const std::string& name = "Base") {
    return {.id = 0,
            .world = {WorldId::Save{"game", "World"}},
            .dimension = {},
            .kind = AnnotationKind::Marker,
            .name = name,
            .color = {1, 2, 3},
            .points = {{12.0, -3.5}},
            .linked_source = std::nullopt,
            .linked_raw_id = std::nullopt};
  }

  // Declared before `db`, whose initialiser reads it; members are initialised in the order of
  // their declaration.
  tervane_testkit::TempDir dir;
  std::filesystem::path db = dir.path() / "launcher.db";
};

TEST_F(WorldMapStore, annotations_are_stored_updated_listed_and_removed) {
  auto first = marker();
  first.linked_source = "waypoints";
  first.linked_raw_id = "7";
  const auto a = annotations::put(db, "game", first);
  const auto b = annotations::put(db, "game", marker("Farm"));
  ASSERT_TRUE(a && b);
  // A later insert gets the higher id.
  EXPECT_LT(*a, *b);

  auto route = marker("Road");
  // A nonzero id turns the next put into an update, which here also changes the kind from marker
  // to route and must give the same id back.
  route.id = *b;
  route.kind = AnnotationKind::Route;
  route.points = {{0, 0}, {3, 4}};
  EXPECT_EQ(annotations::put(db, "game", route), *b);

  const auto listed = annotations::list(db, "game", first.world, {});
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  // A listed row carries its stored id, so the local copy needs it before the two can be compared
  // whole.
  first.id = *a;
  EXPECT_EQ((*listed)[0], first);
  EXPECT_EQ((*listed)[1], route);
  // The dimension takes part in the filter: the same world under another one gives an empty list,
  // not an error.
  EXPECT_TRUE(annotations::list(db, "game", first.world, {Dimension::Kind::Custom, "mod:x"})->empty());

  // Another game can neither change nor remove the row.
  auto stolen = route;
  // A save world names its game and would be refused for that reason; a seed world names none, so
  // the put gets as far as the row's owner.
  stolen.world = {WorldId::Seed{1, "1.21"}};
  EXPECT_EQ(annotations::put(db, "other", stolen).error().message(),
            "invalid map annotation: annotation does not belong to instance");
  // A foreign or already deleted row is reported as false, while id 0, which no stored row has, is
  // an error.
  EXPECT_EQ(annotations::remove(db, "other", *b), false);
  EXPECT_EQ(annotations::remove(db, "game", *b), true);
  EXPECT_EQ(annotations::remove(db, "game", *b), false);
  EXPECT_EQ(annotations::remove(db, "game", 0).error().detail(), "id");
}

TEST_F(WorldMapStore, annotations_are_checked_before_anything_is_written) {
  // Each case starts from a valid marker, so the one change made to it is the only possible reason
  // for a refusal.
  const auto with = [](auto change) {
    auto annotation = marker();
    change(annotation);
    return annotation;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Annotation annotation;
    const char* instance;
    const char* reason;  // none when accepted
  } cases[] = {
      {with([](Annotation& a) { a.name = "   "; }), "game", "name"},
      {with([](Annotation& a) { a.name = std::string(65, 'a'); }), "game", "name"},
      {with([](Annotation& a) {
         a.name.clear();
         // 64 characters but 128 bytes in UTF-8: the name limit counts characters.
         for (int i = 0; i < 64; ++i) a.name += "é";
       }),
       "game", nullptr},
      {with([](Annotation& a) { a.name = " a "; }), "game", nullptr},
      {with([](Annotation& a) {
         // A marker has exactly one point, so a second one is refused.
         a.points.push_back({1, 1});
       }),
       "game", "points"},
      {with([](Annotation& a) { a.kind = AnnotationKind::Route; }), "game", "points"},
      {with([](Annotation& a) {
         a.kind = AnnotationKind::Route;
         a.points.assign(4096, {1, 1});
       }),
       "game", nullptr},
      {with([](Annotation& a) {
         a.kind = AnnotationKind::Route;
         a.points.assign(4097, {1, 1});
       }),
       "game", "points"},
      {with([](Annotation& a) {
         // The coordinate limit itself is still allowed; half a block more is not.
         a.points = {{30'000'000, 0}};
       }),
       "game", nullptr},
      {with([](Annotation& a) {
         a.points = {{30'000'000.5, 0}};
       }),
       "game", "coordinates"},
      {with([&](Annotation& a) {
         a.points = {{0, inf}};
       }),
       "game", "coordinates"},
      {with([](Annotation& a) { a.linked_source = "x"; }), "game", "link"},
      {marker(), "other", "world belongs to another instance"},
      {with([](Annotation& a) {
         // With a save world this would fail on the world's game; the seed world lets the check
         // for an unknown game answer.
         a.world = {WorldId::Seed{5, "1.21"}};
       }),
       "missing", "unknown instance"},
      {with([](Annotation& a) {
         a.world = {WorldId::Seed{5, "1.21"}};
       }),
       "other", nullptr},
  };
  // Accepted annotations stay in the database for the checks after the loop.
  for (const auto& c : cases) {
    const auto put = annotations::put(db, c.instance, c.annotation);
    if (c.reason == nullptr) {
      EXPECT_TRUE(put) << c.annotation.name << " " << c.annotation.points.size();
    } else {
      ASSERT_FALSE(put) << c.reason;
      EXPECT_EQ(put.error().detail(), c.reason);
    }
  }
  // The stored name keeps its spaces; the seed world lists only this game's annotation.
  const auto names = annotations::list(db, "game", marker().world, {});
  // Oldest first, the name of 64 accented letters is at 0 and " a " at 1.
  EXPECT_EQ(names->at(1).name, " a ");
  EXPECT_EQ(annotations::list(db, "game", {WorldId::Seed{5, "1.21"}}, {})->size(), 0u);
  EXPECT_EQ(annotations::list(db, "other", {WorldId::Seed{5, "1.21"}}, {})->size(), 1u);
}

TEST_F(WorldMapStore, stored_colours_keep_their_low_24_bits_and_bad_points_fail_the_list) {
  ASSERT_TRUE(annotations::put(db, "game", marker()));
  auto connection = storage::Database::open(db);
  auto stored = connection->prepare("SELECT world,dimension,points FROM world_map_annotations");
  ASSERT_TRUE(stored && *stored->step());
  // The exact text matters, since worlds and dimensions are compared as text: another spelling
  // would no longer find rows already stored.
  EXPECT_EQ(stored->column_text(0), R"({"Save":{"instance":"game","folder":"World"}})");
  EXPECT_EQ(stored->column_text(1), R"("Overworld")");
  EXPECT_EQ(stored->column_text(2), R"([{"x":12.0,"z":-3.5}])");
  // An unfinished SELECT keeps its read transaction open; the reset ends it before the update.
  stored->reset();
  // 16777216 is 2^24, one bit above the colour, and must be dropped. What remains is 10 * 65536 +
  // 0 * 256 + 20, so red 10, green 0, blue 20.
  ASSERT_TRUE(connection->run("UPDATE world_map_annotations SET color = 16777216 + 65536 * 10 + 20"));
  EXPECT_EQ((annotations::list(db, "game", marker().world, {})->at(0).color), (std::array<std::uint8_t, 3>{10, 0, 20}));
  // A point without its z fails the whole list; it is neither skipped nor filled in.
  ASSERT_TRUE(connection->run("UPDATE world_map_annotations SET points = '[{\"x\":1}]'"));
  EXPECT_EQ(annotations::list(db, "game", marker().world, {}).error().kind(), annotations::AnnotationError::Kind::Json);
}

// A damaged row holding another type than its column's fails the read; SQLite would otherwise
// read a text as 0 and a blob as its bytes.
TEST_F(WorldMapStore, rows_of_the_wrong_type_fail_the_read) {
  const struct {
    const char* damage;
    const char* read;  // "seeds", "links" or "annotations"
  } cases[] = {
      {"UPDATE world_map_seeds SET seed = 'abc'", "seeds"},
      {"UPDATE world_map_seeds SET seed = 1.5", "seeds"},
      {"UPDATE world_map_seeds SET version = X'312E3231'", "seeds"},
      {"UPDATE world_map_links SET xaero_dir = X'41'", "links"},
      {"UPDATE world_map_annotations SET color = 'red'", "annotations"},
      {"UPDATE world_map_annotations SET name = X'42617365'", "annotations"},
      {"UPDATE world_map_annotations SET linked_source = X'41', linked_raw_id = 'id'", "annotations"},
  };
  for (const auto& c : cases) {
    auto connection = storage::Database::open(db);
    // Clears what the previous case damaged, so that each case starts from one good row per table.
    ASSERT_TRUE(
        connection->execute("DELETE FROM world_map_seeds; DELETE FROM world_map_links; "
                            "DELETE FROM world_map_annotations"));
    ASSERT_TRUE(seeds::save(db, "game", 42, "1.21"));
    ASSERT_TRUE(seeds::link(db, "game", "World", "World"));
    ASSERT_TRUE(annotations::put(db, "game", marker()));
    // All three reads must work before the damage, or a later failure would prove nothing.
    ASSERT_TRUE(seeds::load(db, "game") && seeds::links(db, "game") &&
                annotations::list(db, "game", marker().world, {}));
    ASSERT_TRUE(connection->run(c.damage)) << c.damage;
    // As a string_view, `==` compares the text; two `const char*` would compare addresses.
    const std::string_view read = c.read;
    // Checks both directions: the damaged table's read fails, and the other two still succeed.
    EXPECT_EQ(!seeds::load(db, "game"), read == "seeds") << c.damage;
    EXPECT_EQ(!seeds::links(db, "game"), read == "links") << c.damage;
    const auto listed = annotations::list(db, "game", marker().world, {});
    EXPECT_EQ(!listed, read == "annotations") << c.damage;
    if (!listed) {
      // A wrong column type counts as a database error, unlike the malformed points above, which
      // are a JSON error.
      EXPECT_EQ(listed.error().kind(), annotations::AnnotationError::Kind::Database) << c.damage;
    }
  }
}

TEST_F(WorldMapStore, seeds_and_links_are_kept_per_game) {
  ASSERT_TRUE(seeds::save(db, "game", 12345, "1.20.1"));
  ASSERT_TRUE(seeds::save(db, "game", -7, "1.21"));
  // A repeat of the first save adds no row and does not move it to the end, while the same seed
  // with another version, saved next, is a world of its own.
  ASSERT_TRUE(seeds::save(db, "game", 12345, "1.20.1"));
  ASSERT_TRUE(seeds::save(db, "game", 12345, "1.21"));
  // The save reports success although nothing is stored, as the empty load below shows.
  ASSERT_TRUE(seeds::save(db, "missing", 1, "1.21"));
  const auto loaded = seeds::load(db, "game");
  ASSERT_TRUE(loaded);
  std::vector<std::string> names;
  for (const auto& world : *loaded) names.push_back(world.name);
  EXPECT_EQ(names, (std::vector<std::string>{"12345 (1.20.1)", "-7 (1.21)", "12345 (1.21)"}));
  EXPECT_EQ(loaded->front().context.world, (WorldId{WorldId::Seed{12345, "1.20.1"}}));
  EXPECT_EQ(loaded->front().context.seed, 12345);
  EXPECT_TRUE(seeds::load(db, "missing")->empty());

  ASSERT_TRUE(seeds::link(db, "game", "World", "Old"));
  ASSERT_TRUE(seeds::link(db, "game", "World", "New"));
  ASSERT_TRUE(seeds::link(db, "game", "Another", "X"));
  ASSERT_TRUE(seeds::link(db, "missing", "World", "X"));
  // The second link of "World" replaced "Old". The map sorts by save folder, so "Another" comes
  // first whatever the order of linking.
  EXPECT_EQ(*seeds::links(db, "game"), (std::map<std::string, std::string>{{"Another", "X"}, {"World", "New"}}));
  EXPECT_TRUE(seeds::links(db, "missing")->empty());
}

// Covers both readings: text that fits a signed 64-bit number is that number, anything else is
// hashed. One past the maximum is therefore hashed, and a lone sign gives its character code.
// "abc" gives (97 * 31 + 98) * 31 + 99 = 96354. The ideographic space U+3000 counts as blank.
TEST(WorldMapSeeds, seed_text_reads_as_the_game_reads_it) {
  const struct {
    const char* text;
    std::optional<std::int64_t> seed;
  } cases[] = {
      {"  -42 ", -42},
      {"+7", 7},
      {"0", 0},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", -1'773'151'197},
      {"", std::nullopt},
      {" \t\u3000", std::nullopt},
      {"abc", 96'354},
      {"+", 43},
      {"-", 45},
  };
  for (const auto& c : cases) EXPECT_EQ(seeds::parse_seed(c.text), c.seed) << c.text;
  // Characters above U+FFFF hash as their two surrogate units.
  EXPECT_EQ(seeds::parse_seed("\U0001F600"), 31 * 0xD83D + 0xDE00);
}

TEST(WorldMapRoutes, length_sums_the_straight_pieces) {
  // 5 for the 3-4-5 piece plus 6 for the straight one.
  EXPECT_EQ(annotations::route_length({{0, 0}, {3, 4}, {3, 10}}), 11.0);
  EXPECT_EQ(annotations::route_length({{5, 5}}), 0.0);
  // Squaring 1e300 overflows a double to infinity, so a plain square root of the sum would fail
  // here.
  EXPECT_EQ(annotations::route_length({{0, 0}, {1e300, 1e300}}), std::hypot(1e300, 1e300));
}

}  // namespace
}  // namespace tervane_core::worlds::map
