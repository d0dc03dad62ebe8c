#include "tervane_ui/assets/assets.hpp"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::assets {
namespace {

std::string_view text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(Assets, ListsByPrefixInTheirOrder) {
  EXPECT_EQ(Assets::list("icons/phosphor/"),
            (std::vector<std::string_view>{"icons/phosphor/house.svg", "icons/phosphor/books.svg",
                                           "icons/phosphor/compass.svg", "icons/phosphor/pulse.svg",
                                           "icons/phosphor/user.svg"}));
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
  EXPECT_EQ(Assets::load("icons/lucide/x.svg")->data(), cross->data());
  for (std::string_view wrong : {"icons/lucide/X.svg", "icons/lucide/x.svg ", "fonts/SpaceGrotesk-Bold.ttf", ""}) {
    EXPECT_FALSE(Assets::load(wrong).has_value()) << wrong;
  }
  EXPECT_NE(text(*Assets::load(path(UiIcon::StarFilled))).find(R"(fill="currentColor")"), std::string_view::npos);
  EXPECT_NE(text(*Assets::load(path(LandmarkIcon::Home))).find(R"(viewBox="0 0 256 256")"), std::string_view::npos);
  EXPECT_EQ(path(UiIcon::Languages), "icons/lucide/languages.svg");
  EXPECT_EQ(path(LandmarkIcon::Settings), "icons/lucide/settings.svg");
}

class Offscreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::test_app(); }
};

TEST_F(Offscreen, EveryIconRendersAndTakesTheColourItIsDrawnWith) {
  for (std::string_view p : Assets::list("")) {
    auto bytes = Assets::load(p);
    ASSERT_TRUE(bytes.has_value());
    // Icons draw in currentColor: the caller substitutes the colour before rendering.
    QByteArray svg(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
    svg.replace("currentColor", "#ff0000");
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid()) << p;
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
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
    int id = QFontDatabase::addApplicationFontFromData(data);
    ASSERT_GE(id, 0) << face.family << " " << face.style;
    EXPECT_TRUE(
        QFontDatabase::applicationFontFamilies(id).contains(QString::fromUtf8(face.family.data(), face.family.size())))
        << face.family << ": " << QFontDatabase::applicationFontFamilies(id).join(", ").toStdString();
  }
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

}  // namespace
}  // namespace tervane_ui::assets
