/*
 * Checks the embedded icons and typefaces first as plain data, then through Qt's renderer and font
 * database, and last as fonts registered from a folder. The plain tests need no application, while
 * the Offscreen fixture starts one for its suite. Registered fonts belong to the whole process, so
 * the folder cases each run in a child process, which reports its result through its exit code.
 */
#include "tervane_ui/assets/assets.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::assets {
namespace {

// A view of the same bytes, not a copy; it is valid as long as they are.
std::string_view text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(Assets, ListsByPrefixInTheirOrder) {
  EXPECT_EQ(Assets::list("icons/phosphor/"),
            (std::vector<std::string_view>{"icons/phosphor/house.svg", "icons/phosphor/books.svg",
                                           "icons/phosphor/compass.svg", "icons/phosphor/pulse.svg",
                                           "icons/phosphor/user.svg"}));
  // 27 lucide and 5 phosphor icons make up the 32 below; a new icon changes these counts.
  EXPECT_EQ(Assets::list("icons/lucide/").size(), 27u);
  EXPECT_EQ(Assets::list("").size(), 32u);
  EXPECT_TRUE(Assets::list("icons/missing/").empty());
}

TEST(Assets, LoadsExactPathsOnly) {
  auto cross = Assets::load("icons/lucide/x.svg");
  ASSERT_TRUE(cross.has_value());
  EXPECT_NE(text(*cross).find(R"(viewBox="0 0 24 24")"), std::string_view::npos);
  EXPECT_NE(text(*cross).find(R"(stroke="currentColor")"), std::string_view::npos);
  EXPECT_NE(text(*cross).find(R"(stroke-width="2")"), std::string_view::npos);
  // Equal pointers show that two loads give the same embedded bytes and copy nothing.
  EXPECT_EQ(Assets::load("icons/lucide/x.svg")->data(), cross->data());
  // Wrong case, a trailing space, a file that is embedded but is no icon, and the empty path,
  // which matches everything in list but nothing here.
  for (std::string_view wrong : {"icons/lucide/X.svg", "icons/lucide/x.svg ", "fonts/SpaceGrotesk-Bold.ttf", ""}) {
    EXPECT_FALSE(Assets::load(wrong).has_value()) << wrong;
  }
  EXPECT_NE(text(*Assets::load(path(UiIcon::StarFilled))).find(R"(fill="currentColor")"), std::string_view::npos);
  EXPECT_NE(text(*Assets::load(path(LandmarkIcon::Home))).find(R"(viewBox="0 0 256 256")"), std::string_view::npos);
  // Entries at or near the end of each table are checked, since a path missing or added further up
  // would shift them.
  EXPECT_EQ(path(UiIcon::Languages), "icons/lucide/languages.svg");
  EXPECT_EQ(path(LandmarkIcon::Settings), "icons/lucide/settings.svg");
}

class Offscreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::test_app(); }
};

TEST_F(Offscreen, EveryIconRendersAndTakesTheColourItIsDrawnWith) {
  for (std::string_view p : Assets::list("")) {
    auto loaded = Assets::load(p);
    ASSERT_TRUE(loaded.has_value()) << p;
    const std::span<const std::byte> bytes = loaded.value_or(std::span<const std::byte>{});
    // Icons draw in currentColor: the caller substitutes the colour before rendering.
    QByteArray svg(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // The QByteArray holds its own copy, so the replacement leaves the embedded bytes alone.
    svg.replace("currentColor", "#ff0000");
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid()) << p;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, leftovers could pass for red.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // One clearly red and mostly opaque pixel is enough, and both loops stop there. An icon with a
    // fixed black fill would have a red value of 0 and fail.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y) {
      for (int x = 0; x < image.width() && !red; ++x)
        red = qRed(image.pixel(x, y)) > 128 && qAlpha(image.pixel(x, y)) > 128;
    }
    EXPECT_TRUE(red) << p;
  }
}

TEST_F(Offscreen, EveryFaceLoadsUnderItsFamily) {
  std::vector<Face> faces = ui_faces();
  ASSERT_EQ(faces.size(), 7u);
  for (const Face& face : faces) {
    QByteArray data(reinterpret_cast<const char*>(face.bytes.data()), static_cast<qsizetype>(face.bytes.size()));
    // Each file is registered by itself, so the families of this id come from this face alone and
    // cannot hide a wrong name in another.
    int id = QFontDatabase::addApplicationFontFromData(data);
    ASSERT_GE(id, 0) << face.family << " " << face.style;
    EXPECT_TRUE(
        QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(face.family.data(), face.family.size())))
        << face.family << ": " << QFontDatabase::applicationFontFamilies(id).join(", ").toStdString();
  }
  // An empty list counts as an error and gives a message; nullopt would mean success.
  EXPECT_FALSE(register_faces({}) == std::nullopt);
  // The pixel face is not built in: no PixelFace, and the UI faces are still registered.
  EXPECT_FALSE(register_fonts().has_value());
  QStringList families = QFontDatabase::families();
  for (const char* family : {"Space Grotesk", "JetBrains Mono", "DSEG7 Classic"}) {
    EXPECT_TRUE(families.contains(family)) << family;
  }
  QStringList styles = QFontDatabase::styles("Space Grotesk");
  for (const char* style : {"Light", "Regular", "Medium", "Bold"}) EXPECT_TRUE(styles.contains(style)) << style;
}

// In a fresh application each, so the faces are not in the font database before: registered
// beside from a folder of the built-in bytes, the faces come through fontconfig (no application
// font of Qt's); from a folder that differs, or none, the built-in bytes are registered.
TEST(AssetsFonts, AFolderOfTheBuiltInFacesIsReadByFontconfigAndAnyOtherIsPassedOver) {
  // In this style the child starts the test binary anew instead of forking with the QApplication
  // and threads that earlier tests left behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path own = TERVANE_UI_SOURCE "/assets/fonts";
  const std::filesystem::path other =
      std::filesystem::temp_directory_path() /
      ("tervane-faces-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Each child runs the lines up to its EXPECT_EXIT again, so the folder may exist already;
  // create_directories accepts that and the files are simply rewritten.
  std::filesystem::create_directories(other);
  for (const Face& face : ui_faces()) {
    std::string bytes(text(face.bytes));
    // One flipped bit keeps the size, so the check has to compare contents. Light, Regular and
    // Medium are intact and pass before Bold, the fourth face, is refused.
    if (face.style == "Bold") bytes[bytes.size() / 2] ^= 1;  // a damaged face, of the right size
    std::ofstream(other / face.file, std::ios::binary) << bytes;
  }
  // The last folder is never created, which covers a path where no file can be opened.
  const struct {
    std::filesystem::path folder;
    bool through_fontconfig;
  } cases[] = {{own, true}, {other, false}, {other / "absent", false}};
  for (const auto& c : cases) {
    // The child waits for the registration before it asks Qt for fonts. Id 0 is the first
    // application font, so it has families just when the built-in bytes were registered. The exit
    // code is 0 if the faces are found and came the expected way: for `own`, as_application_fonts
    // is false and through_fontconfig true, and for the other two folders it is the reverse.
    EXPECT_EXIT(
        {
          testing::test_app();
          register_fonts_beside({}, c.folder).wait();
          const bool as_application_fonts = !QFontDatabase::applicationFontFamilies(0).isEmpty();
          QFont font(QStringLiteral("JetBrains Mono"));
          const bool found = QFontInfo(font).family() == QStringLiteral("JetBrains Mono") &&
                             QFontDatabase::styles(QStringLiteral("Space Grotesk")).size() == 4 &&
                             QFontDatabase::families().contains(QStringLiteral("DSEG7 Classic"));
          std::exit(found && as_application_fonts != c.through_fontconfig ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.folder;
  }
  // Removed after the loop, since the children read the folder.
  std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace tervane_ui::assets
