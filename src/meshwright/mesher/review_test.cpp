// Writes an OBJ file and its atlas PNG of a small scene of composed entities for a person to
// look at: into a temporary folder, or into TERVANE_MESH_REVIEW when that names one.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "meshwright/mesh_output.hpp"
#include "meshwright/mesher/config.hpp"
#include "meshwright/testing/pictures.hpp"
#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_image/png.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace meshwright::mesher {
namespace {

using types::InputBlock;

// Writes the layers one after another into a single object. The stream is closed on return, so the
// file's size can be read afterwards.
void write_obj(const MesherOutput& out, const std::filesystem::path& file) {
  std::ofstream obj(file);
  obj << "# Tervanex mesher review: three layers over atlas.png\nmtllib review.mtl\nusemtl atlas\n";
  // OBJ numbers vertices from 1 and through the whole file, while each layer's indices start at 0.
  // After an opaque layer of 24 positions, index 0 of the cutout layer is written as 25.
  std::size_t base = 1;
  for (const auto* layer : {&out.opaque, &out.cutout, &out.transparent}) {
    for (const auto& p : layer->positions) obj << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    // OBJ measures v from the bottom of the image, the atlas from the top.
    for (const auto& uv : layer->uvs) obj << "vt " << uv[0] << ' ' << 1 - uv[1] << '\n';
    // Three indices make a triangle; the bound keeps an incomplete group at the end from being
    // read.
    for (std::size_t i = 0; i + 2 < layer->indices.size(); i += 3) {
      obj << 'f';
      for (std::size_t k = 0; k < 3; ++k)
        obj << ' ' << base + layer->indices[i + k] << '/' << base + layer->indices[i + k];
      obj << '\n';
    }
    // Positions and texture coordinates are written in equal numbers, so one base serves both
    // halves of a face entry.
    base += layer->positions.size();
  }
  std::ofstream(file.parent_path() / "review.mtl") << "newmtl atlas\nmap_Kd atlas.png\n";
}

// Builds the textures, models and entity data that the scene needs in memory, meshes the scene,
// and writes the result. The checks are loose, as the picture itself is for a person to judge.
TEST(MeshReview, ASceneOfComposedEntitiesIsWrittenAsObjAndAtlas) {
  auto pack = testing::tiny_pack();
  std::string printable;  // every printable glyph a 5 x 7 block
  // Codes 33 to 126 are the visible ASCII characters; the space is left out.
  for (char code = 33; code < 127; ++code) printable += code;
  pack.add_texture("minecraft", "font/ascii", testing::glyph_sheet(printable, 5, 7));
  // The size has to agree with the board's texture_size below, which its texture coordinates are
  // measured against.
  pack.add_texture("minecraft", "entity/signs/oak", testing::filled(64, 32, {150, 120, 80, 255}));
  pack.add_texture("minecraft", "particle/flame", testing::filled(8, 8, {255, 200, 60, 255}));
  pack.add_texture("minecraft", "item/apple", testing::filled(4, 4, {200, 30, 30, 255}));
  pack.add_texture("minecraft", "painting/kebab", testing::filled(16, 16, {40, 90, 160, 255}));
  pack.add_texture("minecraft", "painting/back", testing::filled(16, 16, {90, 70, 50, 255}));
  // A flat item: the model has no elements of its own and names just the texture for its first
  // layer.
  resource_pack::BlockModel apple;
  apple.parent = "builtin/generated";
  apple.textures = {{"layer0", "item/apple"}};
  pack.add_model("minecraft", "item/apple", apple);
  pack.paintings.emplace("minecraft:kebab", tervane_block_assets::PaintingVariant{1, 1, "minecraft:painting/kebab"});
  tervane_block_assets::entity::EntityLayer board;
  board.texture_size = {64, 32};
  // A board 24 wide, 12 high and 2 deep, centred on x and z.
  tervane_block_assets::entity::Cube plank;
  plank.origin = {-12, 14, -1};
  plank.size = {24, 12, 2};
  board.root.cubes.push_back(plank);
  pack.entity_layers.emplace("minecraft:sign/standing/oak#main", board);
  // These two entities need no model layers here, just the name of the renderer that composes
  // them.
  for (auto [entity, renderer] : {std::pair{"minecraft:painting", "PaintingRenderer"},
                                  std::pair{"minecraft:text_display", "TextDisplayRenderer"}}) {
    tervane_block_assets::entity::EntityLook look;
    look.renderer = {renderer};
    pack.entity_looks.emplace(entity, look);
  }
  // The pack is moved into the mesher, so whatever the scene uses has to be added before this.
  Mesher mesher = Mesher::with_config(std::move(pack), MesherConfig::make_default());

  testing::ListSource scene;
  // The subjects stand two cells apart along x so that they do not overlap in the picture.
  scene.blocks = {
      {{0, 0, 0},
       InputBlock::make("minecraft:oak_sign").with_property("text2", "Tervanex").with_property("color", "red")},
      {{2, 0, 0},
       InputBlock::make("entity:item_frame").with_property("facing", "south").with_property("item", "apple")},
      {{4, 0, 0}, InputBlock::make("entity:painting").with_property("variant", "kebab")},
      {{6, 0, 0}, InputBlock::make("entity:text_display").with_property("text", "Hello\nworld")},
      {{8, 0, 0}, InputBlock::make("minecraft:candle").with_property("lit", "true").with_property("candles", "3")},
  };
  auto out = mesher.mesh(scene);
  ASSERT_TRUE(out);

  // Made even when the variable names a folder, and kept until the end of the test so that the
  // files exist while they are checked.
  tervane_testkit::TempDir temporary;
  const char* wanted = std::getenv("TERVANE_MESH_REVIEW");
  const std::filesystem::path folder = wanted != nullptr ? std::filesystem::path(wanted) : temporary.path();
  std::filesystem::create_directories(folder);
  write_obj(*out, folder / "review.obj");
  auto png = tervane_image::encode_png(out->atlas.width, out->atlas.height, out->atlas.data);
  ASSERT_TRUE(png);
  // The unnamed stream closes at the end of this statement, so the size check below sees the whole
  // file.
  std::ofstream(folder / "atlas.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  // Low floors that show something was written, without fixing the exact output.
  EXPECT_GT(std::filesystem::file_size(folder / "review.obj"), 1000u);
  EXPECT_GT(std::filesystem::file_size(folder / "atlas.png"), 100u);
  // Atlas regions are looked up by texture name. The sign's name carries its colour and text, so
  // this also shows that both properties reached the composed texture.
  for (const char* name :
       {"_sign/entity/signs/oak_red_normal_Tervanex", "_particle/flame", "item/apple", "minecraft:painting/kebab"})
    EXPECT_TRUE(out->atlas.regions.contains(name)) << name;
}

}  // namespace
}  // namespace meshwright::mesher
