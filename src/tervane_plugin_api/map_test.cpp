/*
 * Pins down the limits of a valid tile reply, the sort order of tile keys and the exact JSON text
 * of the stored forms. The JSON tests compare literal text as well as round trips, because a
 * reader and writer changed together would still agree with each other while no longer reading old
 * data.
 */
#include "tervane_plugin_api/map.hpp"

#include <set>

#include <gtest/gtest.h>

#include "tervane_json/json.hpp"

namespace tervane_plugin_api::map {
namespace {

// The byte count and the sides are independent, so a test can build an image whose data does not
// fit its size.
ImageData tile(std::size_t bytes = std::size_t{256} * 256 * 4, std::uint32_t width = 256, std::uint32_t height = 256) {
  return ImageData{width, height, std::vector<std::uint8_t>(bytes, 7)};
}

TEST(TileReply, ValidOnlyForFullTilesWithinTheUnknownLimits) {
  EXPECT_TRUE((TileReply{TileReply::Empty{}}.is_valid()));
  EXPECT_TRUE((TileReply{TileReply::Image{tile()}}.is_valid()));
  EXPECT_FALSE((TileReply{TileReply::Image{tile(256 * 256 * 4 - 1)}}.is_valid()));
  // The byte count is right here, so only the check of the sides can refuse it.
  EXPECT_FALSE((TileReply{TileReply::Image{tile(256 * 256 * 4, 512, 128)}}.is_valid()));

  // Sits exactly on both limits, 64 names of 256 bytes each, and must still pass.
  TileReply::Partial partial{tile(), std::vector<std::uint8_t>(256 * 256),
                             std::vector<std::string>(64, std::string(256, 'a'))};
  EXPECT_TRUE(TileReply{partial}.is_valid());
  partial.unknown.back().push_back('a');
  EXPECT_FALSE(TileReply{partial}.is_valid());
  // Back to 256 bytes, so that the next failure comes from the 65th name alone.
  partial.unknown.back().pop_back();
  partial.unknown.push_back("x");
  EXPECT_FALSE(TileReply{partial}.is_valid());
}

TEST(TileKey, OrdersFieldByField) {
  const WorldId seed_minus{WorldId::Seed{-1, "1.21"}};
  const WorldId seed_plus{WorldId::Seed{1, "1.21"}};
  // The texts of the save sort after those of the server, so the comparison below holds only if
  // the kind is compared first.
  const WorldId save{WorldId::Save{"z", "z"}};
  const WorldId server{WorldId::Server{"a", "a"}};
  EXPECT_LT(seed_minus, seed_plus);
  EXPECT_LT(save, server);
  EXPECT_LT(save, seed_minus);
  TileKey a{"p", "m", save, {}, 0, 5, 1};
  TileKey b = a;
  b.z = 2;
  EXPECT_LT(a, b);
  // The later plug-in id outweighs the much smaller coordinates.
  TileKey c{"q", "m", save, {}, 0, -100, -100};
  EXPECT_LT(b, c);
  EXPECT_LT((Dimension{Dimension::Kind::End, ""}), (Dimension{Dimension::Kind::Custom, "a"}));
}

TEST(MapJson, RoundTripsAndTheStoredForms) {
  const WorldId world{WorldId::Server{"inst", "mc.example.org"}};
  EXPECT_EQ(*tervane_json::write_compact(world), R"({"Server":{"instance":"inst","address":"mc.example.org"}})");
  EXPECT_EQ(tervane_json::read<WorldId>(*tervane_json::write_compact(world)).value(), world);
  const WorldId seed{WorldId::Seed{-5, "1.20.1"}};
  EXPECT_EQ(tervane_json::read<WorldId>(*tervane_json::write_compact(seed)).value(), seed);

  EXPECT_EQ(*tervane_json::write_compact(Dimension{Dimension::Kind::Nether, ""}), R"("Nether")");
  EXPECT_EQ(*tervane_json::write_compact(Dimension{Dimension::Kind::Custom, "m:d"}), R"({"Custom":"m:d"})");
  EXPECT_EQ(tervane_json::read<Dimension>(R"({"Custom":"m:d"})").value(), (Dimension{Dimension::Kind::Custom, "m:d"}));

  // These tiny images are not valid tiles, yet they survive the round trip: reading does not apply
  // is_valid.
  for (const TileReply& reply : {TileReply{TileReply::Empty{}}, TileReply{TileReply::Image{tile(8, 1, 2)}},
                                 TileReply{TileReply::Partial{tile(4, 1, 1), {1}, {"region r.0.0"}}}}) {
    EXPECT_EQ(tervane_json::read<TileReply>(*tervane_json::write_compact(reply)).value(), reply);
  }
  EXPECT_EQ(*tervane_json::write_compact(TileReply{TileReply::Empty{}}), R"("Empty")");
  EXPECT_EQ(tervane_json::read<TileReply>(R"({"Empty":null})").value(), TileReply{TileReply::Empty{}});
  EXPECT_FALSE(tervane_json::read<TileReply>(R"("Image")"));
  // The empty pixel data is not what fails here; the error has to name the absent member.
  auto missing =
      tervane_json::read<TileReply>(R"({"Partial":{"image":{"width":1,"height":1,"rgba":[]},"coverage":[]}})");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message().find("missing field `unknown`"), std::string::npos) << missing.error().message();

  // Both point forms may be mixed within one list.
  EXPECT_EQ(tervane_json::read<std::vector<MapPoint>>(R"([{"x":1,"z":2},[3,4]])").value(),
            (std::vector<MapPoint>{{1, 2}, {3, 4}}));
}

}  // namespace
}  // namespace tervane_plugin_api::map
