/*
 * Runs the skin library against a temporary data root. Changes are made through one SkinLibrary
 * and mostly checked by opening another, so what is compared has been through the index file. The
 * tests cover the exact JSON, refused and broken indexes, the order of input checks, and merging
 * when a picture is already known. The last ones look at the writing itself: the order of flushes
 * and renames, and a link in the way of a temporary file.
 */
#include "tervane_core/appearance/skin/library.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_io/digest.hpp"
#include "tervane_io/flush_log.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::appearance::skin {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each shade gives different pixels and so a different library id; the same shade twice stands for
// the same picture.
std::vector<std::uint8_t> picture(std::uint8_t shade) {
  return testing::png(testing::filled(64, 64, {shade, 0, 0, 255}));
}

class SkinLibraryTest : public ::testing::Test {
 protected:
  // Reads the index from disk anew on each call, so `open().entries()` shows what was saved, not
  // what another library holds in memory.
  SkinLibrary open() {
    auto library = SkinLibrary::open(dir.path());
    EXPECT_TRUE(library) << library.error().message();
    return std::move(*library);
  }
  fs::path index() const { return dir.path() / "skins" / "library.json"; }

  tervane_testkit::TempDir dir;
};

TEST_F(SkinLibraryTest, adding_writes_the_picture_and_the_index_once_per_picture) {
  SkinLibrary library = open();
  EXPECT_TRUE(library.entries().empty());
  // Opening alone creates nothing; the folder appears with the first `add`.
  EXPECT_FALSE(fs::exists(dir.path() / "skins"));
  const auto first = *library.add("Red", picture(200), SkinModel::Slim, LocalFileSource{"/home/me/red.png"});
  EXPECT_EQ(first.id.size(), 64u);
  EXPECT_TRUE(fs::exists(dir.path() / "skins" / (first.id + ".png")));
  // Compares the whole text, which pins the field order, the indentation and the absence of a
  // final newline.
  EXPECT_EQ(read(index()), R"({
  "schema": 1,
  "entries": [
    {
      "id": ")" + first.id + R"(",
      "name": "Red",
      "model": "slim",
      "source": {
        "LocalFile": "/home/me/red.png"
      },
      "cape": "Keep"
    }
  ]
})");
  // Same picture with another name, model and source: the first entry comes back unchanged.
  const auto again = *library.add("Other", picture(200), SkinModel::Wide, MojangSource{"u"});
  EXPECT_EQ(again, first);
  EXPECT_EQ(open().entries().size(), 1u);
  EXPECT_EQ(skin_pixels(*open().picture(first.id))->width, 64u);
}

TEST_F(SkinLibraryTest, refuses_bad_ids_newer_indexes_and_sets_aside_broken_ones) {
  // Uppercase digits are accepted when read, and no picture file has to exist for the index to
  // load.
  const std::string good(64, 'A');
  const auto with_ids = [&](std::vector<std::string> ids) {
    std::string entries;
    for (const auto& id : ids) {
      entries += std::string(entries.empty() ? "" : ",") + R"({"id":")" + id +
                 R"(","name":"n","model":"wide","source":{"Mojang":"u"}})";
    }
    fs::create_directories(index().parent_path());
    std::ofstream(index()) << R"({"schema":1,"entries":[)" + entries + "]}";
  };
  with_ids({good});
  EXPECT_EQ(open().entries().at(0).cape, PairedCape::keep());
  EXPECT_EQ(*open().path(good), dir.path() / "skins" / (good + ".png"));
  // One digit short, one too many, a letter outside hex, and a repeated id that is valid by
  // itself.
  for (const auto& ids : std::vector<std::vector<std::string>>{
           {std::string(63, 'a')}, {std::string(65, 'a')}, {std::string(64, 'g')}, {good, good}}) {
    with_ids(ids);
    EXPECT_EQ(SkinLibrary::open(dir.path()).error(), AppearanceError::storage("invalid or repeated skin id in index"));
  }
  // A newer schema is an error, while text that does not parse is moved out of the way and gives
  // an empty library.
  std::ofstream(index()) << R"({"schema":2,"entries":[]})";
  EXPECT_EQ(SkinLibrary::open(dir.path()).error(), AppearanceError::storage("written by a newer launcher (schema 2)"));
  std::ofstream(index()) << "{ broken";
  EXPECT_TRUE(open().entries().empty());
  EXPECT_FALSE(fs::exists(index()));
}

TEST_F(SkinLibraryTest, rename_reorder_and_pairing_check_their_input) {
  SkinLibrary library = open();
  const auto a = *library.add("A", picture(1), SkinModel::Wide, MojangSource{"a"});
  const auto b = *library.add("B", picture(2), SkinModel::Wide, MojangSource{"b"});
  // Both the name and the id are wrong here; the name error shows which check comes first.
  EXPECT_EQ(library.rename("unknown", "   ").error(), AppearanceError::name_required());
  EXPECT_EQ(library.rename("unknown", "x").error(), AppearanceError::skin_not_in_library());
  ASSERT_TRUE(library.rename(a.id, "  Spaced  "));
  EXPECT_EQ(open().entries().at(0).name, "Spaced");
  EXPECT_EQ(library.reorder({a.id, a.id}).error(), AppearanceError::invalid_order());
  EXPECT_EQ(library.reorder({a.id}).error(), AppearanceError::invalid_order());
  // The right count and no repeats, so only the lookup of the second id can refuse it.
  EXPECT_EQ(library.reorder({a.id, std::string(64, 'f')}).error(), AppearanceError::skin_not_in_library());
  ASSERT_TRUE(library.reorder({b.id, a.id}));
  EXPECT_EQ(open().entries().at(0).id, b.id);
  ASSERT_TRUE(library.set_cape(a.id, PairedCape::cape("cape-1")));
  ASSERT_TRUE(library.set_model(a.id, SkinModel::Slim));
  EXPECT_EQ(open().entries().at(1).cape, PairedCape::cape("cape-1"));
  EXPECT_EQ(open().entries().at(1).model, SkinModel::Slim);
  ASSERT_TRUE(library.remove(b.id));
  EXPECT_EQ(open().entries().size(), 1u);
  EXPECT_TRUE(fs::exists(dir.path() / "skins" / (b.id + ".png")));
}

TEST_F(SkinLibraryTest, replacing_keeps_place_name_and_cape_and_merges_a_known_picture) {
  SkinLibrary library = open();
  const auto a = *library.add("A", picture(1), SkinModel::Slim, MojangSource{"a"});
  const auto b = *library.add("B", picture(2), SkinModel::Wide, MojangSource{"b"});
  ASSERT_TRUE(library.set_cape(a.id, PairedCape::hidden()));
  // Giving a skin the picture it already has leaves the source at "a"; "new" is ignored.
  EXPECT_EQ(library.replace(a.id, picture(1), MojangSource{"new"})->source, SkinSource{MojangSource{"a"}});
  // A takes the picture B already holds, so two entries become one: the id and source are B's, the
  // rest is A's, and the source "c" is not used.
  const auto merged = *library.replace(a.id, picture(2), MojangSource{"c"});
  EXPECT_EQ(merged.id, b.id);
  EXPECT_EQ(merged.name, "A");
  EXPECT_EQ(merged.model, SkinModel::Slim);
  EXPECT_EQ(merged.cape, PairedCape::hidden());
  EXPECT_EQ(open().entries(), std::vector<LibrarySkin>{merged});
  // The merged entry now goes by B's id. An unseen picture is first appended and then moved into
  // the old place, so one entry must remain.
  const auto fresh = *library.replace(b.id, picture(3), MojangSource{"d"});
  EXPECT_EQ(open().entries(), std::vector<LibrarySkin>{fresh});
}

TEST_F(SkinLibraryTest, pictures_over_the_limit_are_refused_before_reading) {
  SkinLibrary library = open();
  const auto a = *library.add("A", picture(1), SkinModel::Wide, MojangSource{"a"});
  // Grows the stored file one byte past the limit; the index knows nothing of it, so the refusal
  // comes from the size on disk.
  fs::resize_file(*library.path(a.id), skin_file_limit + 1);
  EXPECT_EQ(library.picture(a.id).error(), AppearanceError::invalid_skin("skin exceeds size limit"));
}

// The id a picture gets in the library: the digest of its normalized form.
std::string library_id(const std::vector<std::uint8_t>& bytes) {
  tervane_io::Hasher hasher(tervane_io::DigestKind::Sha256);
  hasher.update(*normalize_png(bytes));
  return std::move(hasher).finish_hex();
}

// The index is made durable before it is published; the picture it names must be on disk
// first, or a power cut leaves an entry whose picture is empty and the skin is lost.
TEST_F(SkinLibraryTest, a_picture_is_flushed_and_in_place_before_the_index_names_it) {
  SkinLibrary library = open();
  ASSERT_TRUE(library.add("A", picture(1), SkinModel::Wide, MojangSource{"a"}));
  const fs::path skins = dir.path() / "skins";
  const std::string id = library_id(picture(2));
  // Started after the first `add`, so the log holds only the steps of the second.
  tervane_io::FlushLog log;
  ASSERT_TRUE(library.add("B", picture(2), SkinModel::Wide, MojangSource{"b"}));
  std::vector<std::string> steps;
  for (const auto& step : log.steps()) {
    // Indexed by `step.kind`, so the order of these names must follow the numbering of the log's
    // kinds.
    static constexpr const char* kinds[] = {"data", "folder", "rename"};
    steps.push_back(std::string(kinds[step.kind]) + " " + step.path.lexically_relative(skins).string());
  }
  // The same three steps twice: flush the temporary file, rename it, flush the folder. The
  // picture's three must all come before the index's first.
  EXPECT_EQ(steps, (std::vector<std::string>{"data " + id + ".png.tmp", "rename " + id + ".png", "folder .",
                                             "data library.json.tmp", "rename library.json", "folder ."}));
}

TEST_F(SkinLibraryTest, a_link_left_at_a_pictures_temporary_name_is_not_written_through) {
  const auto outside = dir.write("outside/private", "private");
  // The id has to be known beforehand, because the link must sit at the exact temporary name `add`
  // will use.
  const std::string id = library_id(picture(3));
  fs::create_directories(dir.path() / "skins");
  fs::create_symlink(outside, dir.path() / "skins" / (id + ".png.tmp"));
  SkinLibrary library = open();
  ASSERT_TRUE(library.add("C", picture(3), SkinModel::Wide, MojangSource{"c"}));
  EXPECT_EQ(read(outside), "private");
  // The published picture must be a file of its own, not the link renamed into place.
  EXPECT_FALSE(fs::is_symlink(dir.path() / "skins" / (id + ".png")));
  EXPECT_EQ(skin_pixels(*open().picture(id))->width, 64u);
}

}  // namespace
}  // namespace tervane_core::appearance::skin
