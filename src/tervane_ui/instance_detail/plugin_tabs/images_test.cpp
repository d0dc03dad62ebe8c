// Drawing a plug-in's view: pictures stay paired with their elements, element ids follow drawing
// order, tables draw every cell, and the texts and actions sit where the view puts them.
#include "tervane_ui/instance_detail/plugin_tabs/images.hpp"

#include <QLabel>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::instance_detail::plugin_tabs::images_test {
namespace {

using tervane_plugin_api::map::ImageData;
using tervane_plugin_api::view::ListItem;

// Builds a 4 by 4 opaque picture: 16 pixels of 4 bytes make 64 bytes, exactly what `render_image`
// demands for that size, so the slot it gives is never null.
ImageData solid(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  ImageData image{4, 4, {}};
  for (int i = 0; i < 16; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, 255});
  return image;
}

// Renders the widget to an image and reads its middle pixel, which lies clear of the rounded
// corners. The middle is taken from the image's own size, so it holds when the screen scale makes
// the image larger than the widget.
QRgb centre(QWidget* widget) {
  const QImage shot = widget->grab().toImage();
  return shot.pixel(shot.width() / 2, shot.height() / 2);
}

// An embedded model reduced to a named widget. It has no viewer and ignores preview results, so a
// test can see only where the painter puts it.
struct ButtonModel final : ModelView {
  std::optional<std::uint64_t> viewer_id() const override { return std::nullopt; }
  void assets(PreviewResult) override {}
  QWidget* draw() override {
    auto* widget = new QWidget;
    widget->setObjectName("model-button");
    return widget;
  }
};

TEST(RenderImage, DecodesOnlyExactlyFourBytesAPixel) {
  struct Case {
    std::uint32_t width, height;
    std::size_t bytes;
    bool drawn;
  };
  // A 2 by 2 picture needs 2 × 2 × 4 = 16 bytes, so 15 and 17 both fail. 65536 × 65536 × 4 is
  // 2^34, which wraps to 0 in 32 bits: the empty buffer would then seem to match, so the size must
  // be worked out in a wider type.
  const Case cases[] = {
      {2, 2, 16, true},         {0, 2, 0, false},  {2, 0, 0, false},
      {2, 2, 15, false},        {2, 2, 17, false},  // a longer buffer is a wrong one too
      {65536, 65536, 0, false},                     // the byte count overflows 32 bits
  };
  for (const Case& c : cases) {
    const PictureSlot slot = render_image(ImageData{c.width, c.height, std::vector<std::uint8_t>(c.bytes, 9)});
    EXPECT_EQ(slot != nullptr, c.drawn) << c.width << "x" << c.height << " " << c.bytes;
  }
}

TEST(Paint, AnUndecodedDetailPictureStillTakesItsSlot) {
  testing::test_app();
  ImageData broken{2, 2, std::vector<std::uint8_t>(15, 0)};
  ListItem row{"r", "Row", {}, std::nullopt, std::nullopt, solid(0, 0, 255), std::nullopt};
  // Walk order gives the slots: the detail's own broken picture is 0, its red child 1 and the blue
  // row 2. A painter that passed over the null slot without taking it would give red to the row.
  const View view{
      View::Section{"s",
                    {View{View::Detail{"d", {}, {View{View::Picture{solid(255, 0, 0)}}}, std::nullopt, broken}},
                     View{View::List{{row}}}}}};
  std::vector<const ImageData*> declared;
  collect_images(view, declared);
  std::vector<PictureSlot> decoded;
  decoded.reserve(declared.size());
  for (const ImageData* image : declared) decoded.push_back(render_image(*image));
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0], nullptr);

  Paint paint;
  // The span borrows `decoded`, which must stay alive and unchanged while the painter draws.
  paint.pictures = decoded;
  std::unique_ptr<QWidget> drawn(paint.view(view));
  drawn->resize(800, 600);
  drawn->show();
  const auto boxes = drawn->findChildren<QWidget*>("plugin-picture");
  // The null slot draws no box, so three slots give two boxes: 120 px for the picture element and
  // 56 px for the row's picture.
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0]->width(), 120);
  EXPECT_EQ(qRed(centre(boxes[0])), 255);
  EXPECT_EQ(boxes[1]->width(), 56);
  EXPECT_EQ(qBlue(centre(boxes[1])), 255);
}

TEST(Paint, NumbersElementsInDrawingOrderAndTablesFromZero) {
  testing::test_app();
  // The section takes number 0, the detail 1, its fact 2 and its key 3. Tables have a counter of
  // their own, so the first is 0 wherever it stands in the tree.
  const View view{View::Section{
      "s",
      {View{View::Detail{"Title", {{"Size", "3"}}, {View{View::Key{"go", "Go", false, false}}}, "sub", std::nullopt}},
       View{View::Table{{"Name"}, {{"a", "b", "c"}}}}, View{View::Table{{"Name", "Count"}, {{"x", "1"}}}}}}};
  Paint paint;
  std::unique_ptr<QWidget> drawn(paint.view(view));
  for (const char* id :
       {"plugin-detail-title-1", "plugin-fact-2", "plugin-key-3", "plugin-table-0", "plugin-table-1"}) {
    EXPECT_NE(drawn->findChild<QWidget*>(id), nullptr) << id;
  }
  // More cells than titles: every cell drawn, each further column 96 px wide.
  const auto cells = drawn->findChild<QWidget*>("plugin-table-0")->findChildren<QLabel*>("plugin-cell");
  ASSERT_EQ(cells.size(), 3);
  EXPECT_EQ(cells[1]->text(), "b");
  EXPECT_EQ(cells[1]->minimumWidth(), table_column_width);
  EXPECT_EQ(cells[2]->maximumWidth(), table_column_width);
  EXPECT_EQ(cells[2]->font().family(), kit::mono_font(12).family());
}

TEST(Paint, CodeTextIsMonospaceAndADetailsModelJoinsItsTitleLine) {
  testing::test_app();
  std::vector<std::shared_ptr<ModelView>> models{std::make_shared<ButtonModel>()};
  // The second field of `Text` picks the style: 2 draws in the monospace face, 0 does not.
  const View view{View::Detail{"d",
                               {},
                               {View{View::Text{"plain", 0}}, View{View::Text{"code", 2}}, View{View::Model{"m"}}},
                               std::nullopt,
                               std::nullopt}};
  Paint paint;
  paint.models = models;
  std::unique_ptr<QWidget> drawn(paint.view(view));
  const auto texts = drawn->findChildren<QLabel*>("plugin-text");
  ASSERT_EQ(texts.size(), 2);
  const QString mono = kit::mono_font(12).family();
  EXPECT_NE(texts[0]->font().family(), mono);
  EXPECT_EQ(texts[1]->font().family(), mono);
  auto* button = drawn->findChild<QWidget*>("model-button");
  ASSERT_NE(button, nullptr);
  // The model is declared among the children but must land in the detail's action row, not in the
  // column below the title.
  EXPECT_EQ(button->parentWidget()->objectName(), "plugin-detail-actions");
}

}  // namespace
}  // namespace tervane_ui::instance_detail::plugin_tabs::images_test
