/*
 * Tests the camera limits, the conversion of looks, the viewer's scheduling of frames and the
 * painted stage. All viewer tests but the last hold draws in a manual background, so they can look
 * at the state between a request and its frame: they set a look and stage bounds, check the queue
 * and the picture, and run the queued work. The last test runs draws in place and compares the
 * painted widget with the renderer's own bytes.
 */
#include "tervane_ui/skin_view/skin_viewer.hpp"

#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tervane_ui/skin_view/camera.hpp"
#include "tervane_ui/skin_view/frame_picture.hpp"
#include "tervane_ui/skin_view/skin_view.hpp"
#include "tervane_ui/skin_view/test_background.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::skin_view {
namespace {

namespace player = tervane_skin_render::player;
using testing::ManualBackground;
using testing::test_picture;

Look look_with_cape() {
  return Look{.skin = texture_of(test_picture(64, 64)), .cape = texture_of(test_picture(64, 32, 7)),
              .model = SkinModel::Wide};
}

TEST(SkinViewCamera, KeysScrollAndStageFollowTheLimits) {
  // 2.4 × 1.15 = 2.76, held at the upper limit of 2.5.
  EXPECT_FLOAT_EQ(after_key({.yaw = 0, .pitch = 0, .zoom = 2.4f}, "+")->zoom, 2.5f);
  EXPECT_FLOAT_EQ(after_key({.yaw = 0, .pitch = 0, .zoom = 2.5f}, "=")->zoom, 2.5f);
  Camera out = initial_camera;
  // The fourth press already gives about 0.57, below the limit of 0.6; the others must not go
  // further down.
  for (int i = 0; i < 20; ++i) out = *after_key(out, "-");
  EXPECT_FLOAT_EQ(out.zoom, 0.6f);
  EXPECT_NEAR(after_key({.yaw = 6.2f, .pitch = 0, .zoom = 1}, "left")->yaw, 0.1168f, 1e-4);
  EXPECT_NEAR(after_key({.yaw = 0.1f, .pitch = 0, .zoom = 1}, "right")->yaw, 6.1832f, 1e-4);
  EXPECT_FLOAT_EQ(after_key({.yaw = 0, .pitch = -1.1f, .zoom = 1}, "up")->pitch, -1.2f);
  EXPECT_FALSE(after_key(initial_camera, "x"));
  const Camera reset = *after_key({.yaw = 3, .pitch = 1.2f, .zoom = 2.5f}, "r");
  EXPECT_EQ(reset.yaw, initial_camera.yaw);
  EXPECT_EQ(reset.zoom, initial_camera.zoom);

  EXPECT_FLOAT_EQ(scroll_amount(3 * pixels_per_line), 0.72f);
  EXPECT_FLOAT_EQ(scroll_amount(200), 1.0f);
  EXPECT_FLOAT_EQ(scroll_amount(-200), -1.0f);
  EXPECT_NEAR(zoomed(initial_camera, 0.72f).zoom, std::exp(0.72f), 1e-5);

  // 600 - 480 = 120 is raised to 200, 800 gives 320, and 1000 - 480 = 520 is cut to 480.
  for (auto [content, stage] : {std::pair{600, 200}, {800, 320}, {1000, 480}, {2000, 480}}) {
    EXPECT_EQ(stage_height(content), stage) << content;
  }
}

TEST(SkinViewLook, APictureTheRendererRefusesIsAbsent) {
  auto short_skin = test_picture(64, 64);
  // One byte less than 64 × 64 × 4 = 16384, so size and bytes no longer match.
  short_skin.rgba.pop_back();
  const Look look = Look::from_core({.skin = short_skin,
                                     .cape = tervane_core::appearance::skin::Pixels{.rgba = {}, .width = 0, .height = 0},
                                     .model = SkinModel::Slim});
  EXPECT_EQ(look.skin, nullptr);
  EXPECT_EQ(look.cape, nullptr);
  EXPECT_EQ(look.model, SkinModel::Slim);
  const Look whole = Look::from_core({.skin = test_picture(64, 32), .cape = std::nullopt, .model = SkinModel::Wide});
  ASSERT_NE(whole.skin, nullptr);
  EXPECT_EQ(whole.skin->height, 32u);
}

class SkinViewerTest : public ::testing::Test {
 protected:
  void SetUp() override { tervane_ui::testing::test_app(); }

  ManualBackground background_;
  SkinViewer viewer_{background_.executor()};
};

TEST_F(SkinViewerTest, AStageBelowOnePixelOrWithoutALookRequestsNothing) {
  // The bounds are stored even though nothing is drawn yet, so set_look below can request a frame
  // without another resize.
  viewer_.stage_resized(40, 60, 1);
  EXPECT_EQ(background_.queued(), 0u);  // still loading
  viewer_.set_look(look_with_cape());
  EXPECT_EQ(background_.queued(), 1u);
  background_.run_all();
  viewer_.stage_resized(0.5, 60, 1);
  EXPECT_EQ(background_.queued(), 0u);
  viewer_.stage_resized(20, 40, 2);
  ASSERT_EQ(background_.queued(), 1u);
  background_.run_all();
  ASSERT_TRUE(viewer_.picture());
  EXPECT_EQ(viewer_.picture()->size(), QSize(40, 80));  // device pixels
}

TEST_F(SkinViewerTest, ElytraToggledDuringADrawDropsThatFrameAndDrawsThePendingOne) {
  // No stage size is known yet, so this requests nothing; the resize starts the first draw.
  viewer_.set_look(look_with_cape());
  viewer_.stage_resized(40, 60, 1);
  ASSERT_EQ(background_.queued(), 1u);
  // The argument is the value the key was drawn with, so false switches the elytra on. A draw is
  // running, so the new request waits.
  viewer_.toggle_elytra(false);
  EXPECT_TRUE(viewer_.pending());
  background_.run_next();
  EXPECT_FALSE(viewer_.picture());  // drawn without elytra
  ASSERT_EQ(background_.queued(), 1u);
  EXPECT_TRUE(viewer_.drawn()->elytra);
  background_.run_next();
  ASSERT_TRUE(viewer_.picture());
  EXPECT_EQ(background_.queued(), 0u);
}

TEST_F(SkinViewerTest, TurningDuringADrawShowsTheOldFrameThenExactlyOneMore) {
  viewer_.set_look(look_with_cape());
  viewer_.stage_resized(40, 60, 1);
  // Six changes replace one another in the single pending request. It ends at yaw 0.45 + 5 × 0.2 =
  // 1.45 and zoom e^0.48, about 1.62.
  for (int i = 0; i < 5; ++i) viewer_.key("left");
  viewer_.scroll(48);
  EXPECT_EQ(background_.queued(), 1u);
  background_.run_next();
  ASSERT_TRUE(viewer_.picture());
  const QImage old_angle = *viewer_.picture();
  ASSERT_EQ(background_.queued(), 1u);
  EXPECT_EQ(viewer_.drawn()->yaw, viewer_.camera().yaw);
  EXPECT_EQ(viewer_.drawn()->zoom, viewer_.camera().zoom);
  background_.run_next();
  EXPECT_NE(*viewer_.picture(), old_angle);
  EXPECT_EQ(background_.queued(), 0u);
  EXPECT_EQ(background_.started(), 2u);
}

TEST_F(SkinViewerTest, AFailureUnderAShownLookKeepsItWithTheStaleNotice) {
  // Without a look to keep, the failure becomes the state itself.
  viewer_.set_look(std::unexpected(live::AccountFailure{"first", "detail"}));
  EXPECT_TRUE(std::holds_alternative<live::AccountFailure>(viewer_.state()));
  viewer_.set_look(look_with_cape());
  viewer_.stage_resized(40, 60, 1);
  background_.run_all();
  ASSERT_TRUE(viewer_.picture());
  const auto generation = viewer_.generation();

  viewer_.set_look(std::unexpected(live::AccountFailure{"blocked", "HTTP 429"}));
  EXPECT_TRUE(std::holds_alternative<Ready>(viewer_.state()));
  EXPECT_EQ(viewer_.stale(), (live::AccountFailure{"blocked", "HTTP 429"}));
  EXPECT_TRUE(viewer_.picture());
  // An unchanged generation shows that the picture on the stage still counts as current, so no
  // draw follows.
  EXPECT_EQ(viewer_.generation(), generation);
  EXPECT_EQ(background_.queued(), 0u);

  viewer_.set_look(look_with_cape());
  EXPECT_FALSE(viewer_.stale());
  EXPECT_FALSE(viewer_.picture());  // the new look's first frame is on its way
  EXPECT_EQ(background_.queued(), 1u);
}

TEST_F(SkinViewerTest, ATrialKeepsTheLooksCapeAndItsFrameStaysUntilTheNextArrives) {
  viewer_.set_look(look_with_cape());
  viewer_.stage_resized(40, 60, 1);
  background_.run_all();
  const Texture other = texture_of(test_picture(64, 64, 99));
  // KeepCape names no cape, so the one now shown must come from the loaded look.
  viewer_.try_on(KeepCape{.skin = other, .model = SkinModel::Slim});
  ASSERT_NE(viewer_.shown(), nullptr);
  EXPECT_EQ(viewer_.shown()->skin, other);
  EXPECT_NE(viewer_.shown()->cape, nullptr);
  background_.run_all();
  const QImage trial_frame = *viewer_.picture();

  viewer_.try_on(std::nullopt);
  // Ending the trial starts a new generation but leaves the picture, so the stage does not go
  // blank.
  EXPECT_EQ(*viewer_.picture(), trial_frame);
  background_.run_all();
  EXPECT_NE(*viewer_.picture(), trial_frame);

  viewer_.try_on(WithCape{.skin = other, .cape = nullptr, .model = SkinModel::Wide});
  EXPECT_EQ(viewer_.shown()->cape, nullptr);
}

TEST_F(SkinViewerTest, AFrameThatComesBackShortIsAskedForAgainOnce) {
  // Both outlive the viewer whose renderer refers to them.
  int calls = 0;
  bool always_short = false;
  SkinViewer viewer(background_.executor(), [&](const player::Figure& figure, Camera camera, std::uint32_t width,
                                                std::uint32_t height) {
    player::Frame frame = player::render(figure, camera, width, height);
    // One byte too few makes frame_picture return none.
    if (calls++ == 0 || always_short) frame.pixels.resize(frame.pixels.size() - 1);
    return frame;
  });
  viewer.set_look(look_with_cape());
  viewer.stage_resized(40, 60, 1);
  background_.run_next();
  EXPECT_FALSE(viewer.picture());
  // frame_done forgot the failed request, so its notify() asked for the same frame again.
  ASSERT_EQ(background_.queued(), 1u);  // without the camera moving
  background_.run_next();
  EXPECT_TRUE(viewer.picture());

  always_short = true;
  viewer.key("left");
  background_.run_all();
  // Two draws above, then the turned frame and its single retry, both short.
  EXPECT_EQ(background_.started(), 4u);  // one retry, then it rests
}

TEST_F(SkinViewerTest, TheStageShowsTheRenderersFrameUnchanged) {
  // The draw runs inside the request itself; its frame still comes back through post_to_ui, hence
  // the wait below.
  SkinViewer viewer([](std::function<void()> work) { work(); });
  QWidget window;
  // Height 800 gives a stage of 800 - 480 = 320.
  window.resize(500, 800);
  auto* view = new SkinView(viewer, &window);
  view->setGeometry(0, 0, 300, 400);
  window.show();
  const Texture skin = texture_of(test_picture(64, 64));
  viewer.set_look(Look{.skin = skin, .cape = nullptr, .model = SkinModel::Wide});
  ASSERT_TRUE(tervane_ui::testing::pump_until([&] { return viewer.picture().has_value(); }));
  QCoreApplication::processEvents();
  QWidget* stage = view->stage();
  ASSERT_EQ(stage->height(), 320);
  EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("skin-view-elytra"))->isVisible());

  const player::Frame direct = player::render({.skin = skin.get(), .layers = true}, initial_camera,
                                              static_cast<std::uint32_t>(stage->width()),
                                              static_cast<std::uint32_t>(stage->height()));
  const QImage shown = stage->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(shown.size(), QSize(static_cast<int>(direct.width), static_cast<int>(direct.height)));
  // Covered pixels are the renderer's bytes; uncovered ones show the stage's ground.
  std::size_t covered = 0;
  // Taken near the top at mid-width, where the figure must not reach.
  const QRgb ground = shown.pixel(shown.width() / 2, 2);
  for (int y = 0; y < shown.height(); ++y) {
    const auto* row = shown.constScanLine(y);
    for (int x = 0; x < shown.width(); ++x) {
      const std::uint8_t* want = direct.pixels.data() + (static_cast<std::size_t>(y) * direct.width + x) * 4;
      if (want[3] == 255) {
        ++covered;
        ASSERT_EQ(std::memcmp(row + x * 4, want, 4), 0) << x << "," << y;
      } else if (x > 8 && y > 8 && x < shown.width() - 8 && y < shown.height() - 8) {
        // The 8-pixel rim is left out because of the rounded corners and the focus outline.
        ASSERT_EQ(shown.pixel(x, y), ground) << x << "," << y;
      }
    }
  }
  // Keeps the comparison from passing on an empty frame.
  EXPECT_GT(covered, 1000u);
}

}  // namespace
}  // namespace tervane_ui::skin_view
