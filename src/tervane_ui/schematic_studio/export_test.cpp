/*
 * Tests the export in steps, from the pure helpers for sides, names, views and encoding up to a
 * picture drawn by a real preview worker. The dialog tests share a fixture whose `TestViewer`
 * stands in for the studio's viewer: it either keeps the render jobs, so that the test answers or
 * drops them itself, or passes them to a real worker. An answer travels through the UI event loop
 * and the pool, so a test commits, settles the job, pumps until the submission is idle and only
 * then reads the saved bytes or the failure.
 */
#include "tervane_ui/schematic_studio/export.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "meshwright/testing/tiny_pack.hpp"
#include "tervane_image/png.hpp"
#include "tervane_schematic_render/testing/scene_fixture.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::png_export {
namespace {

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)

namespace worker = model_view::worker;

TEST(PngExportSides, AcceptWholeNumbersFromOneTo4096) {
  struct Case {
    const char* typed;
    std::optional<std::uint32_t> side;
  };
  // Pairs sit on both sides of the rules: 4096 passes and 4097 does not. "99999999999" exceeds 32
  // bits and is stopped while parsing, whereas the long run of zeros ending in 1 is accepted,
  // because the value counts and not the number of digits.
  const Case cases[] = {
      {"4096", 4096},     {"4097", std::nullopt}, {"0", std::nullopt},          {"+7", 7},
      {"0007", 7},        {" 12\t", 12},          {"", std::nullopt},           {"  ", std::nullopt},
      {"-5", std::nullopt}, {"+", std::nullopt},  {"++3", std::nullopt},        {"1.5", std::nullopt},
      {"12px", std::nullopt}, {"99999999999", std::nullopt}, {"00000000000000000001", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(side(c.typed), c.side) << '"' << c.typed << '"';
}

TEST(PngExportNames, TakeTheFileStem) {
  EXPECT_EQ(suggested_name("builds/Tower.LITEMATIC"), "Tower.png");
  EXPECT_EQ(suggested_name("castle.litematic"), "castle.png");
  // Another extension is part of the name and stays, so ".png" is added after ".schem".
  EXPECT_EQ(suggested_name("a/b/notes.schem"), "notes.schem.png");
}

TEST(PngExportViews, PresetsFrameTheBuildAndTheBackgroundFollowsTheChoice) {
  View present;
  present.yaw = 12;
  present.pitch = -30;
  present.zoom = 3;
  present.target = worker::Vec3{1, 2, 3};
  present.background = std::array<float, 4>{0.1f, 0.2f, 0.3f, 1};

  const View copy = export_view(present, current_view, 0);
  EXPECT_EQ(copy.yaw, 12);
  EXPECT_EQ(copy.zoom, 3);
  EXPECT_EQ(copy.target, present.target);
  EXPECT_EQ(copy.background, present.background);

  // Angle 4 is the top preset. Zoom 3 and the target of `present` must not leak into it, while the
  // background is chosen separately.
  const View top = export_view(present, 4, 1);
  EXPECT_EQ(top.pitch, 85);
  EXPECT_EQ(top.yaw, 0);
  EXPECT_EQ(top.zoom, 1);
  EXPECT_FALSE(top.target);
  EXPECT_EQ(top.background, (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(export_view(present, 0, 0).yaw, 180);  // north
  // The pitch is stored as a float and the literal is a double, so an exact comparison would fail.
  EXPECT_NEAR(export_view(present, 5, 0).pitch, 35.264389, 1e-5);
}

TEST(PngExportEncoding, SwapsToRedFirstAndChecksTheSize) {
  // Two pixels need 2 x 1 x 4 = 8 bytes and nine are given. Bytes 0 and 2 of each pixel trade
  // places, so 10, 20, 30, 255 reads back as 30, 20, 10, 255 with green and alpha untouched.
  auto png = encode_png(Frame{{10, 20, 30, 255, 1, 2, 3, 0, 99}, 2, 1});  // one byte too many: fine
  ASSERT_TRUE(png) << png.error();
  auto back = tervane_image::decode_png_rgba(*png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, (std::vector<std::uint8_t>{30, 20, 10, 255, 3, 2, 1, 0}));
  // 15 bytes for a picture that needs 16: a single missing byte is enough to fail.
  EXPECT_EQ(encode_png(Frame{std::vector<std::uint8_t>(2 * 2 * 4 - 1), 2, 2}).error(), frame_mismatch);
  EXPECT_EQ(encode_png(Frame{{}, 0xffffffffU, 0xffffffffU}).error(), frame_mismatch);
}

// The viewer a test drives: its worker end takes the render jobs, or a real preview worker
// renders them.
class TestViewer final : public Viewer, public RenderSource {
 public:
  std::uint64_t id() const override { return 1; }
  void set_focus(const viewport::Focus& /*focus*/) override {}
  void remember_inspection(std::array<std::int32_t, 3> /*position*/) override {}
  void show(const PreviewResult& /*preview*/) override {}
  RenderSource* render_source() override { return this; }

  View present_view() const override { return present; }
  bool has_worker() const override { return worker_runs; }
  // A kept job still holds its reply, so the export stays pending until the test sends an answer
  // or destroys the job.
  void queue(worker::job::Render job) override {
    if (real) {
      real->queue(std::move(job));
    } else {
      jobs.push_back(std::move(job));
    }
  }

  View present;
  bool worker_runs = true;
  std::vector<worker::job::Render> jobs;
  std::optional<worker::Worker> real;
};

// Opens the dialog in a real window and records what the export hands to the save callback. The
// viewer is held by pointer so that a test can destroy it while the dialog stays open.
class ExportDialogTest : public ::testing::Test {
 protected:
  ExportDialogTest() {
    window_.resize(900, 700);
    root_ = new kit::OverlayRoot(&window_);
  }

  void open(std::string file = "builds/Castle.LITEMATIC") {
    ExportSetup setup;
    setup.file = std::move(file);
    // Looks the pointer up at call time, so after `viewer_.reset()` the dialog receives null
    // instead of a dangling viewer.
    setup.viewer = [this]() -> Viewer* { return viewer_.get(); };
    setup.save = [this](std::string name, Bytes png) { saved_.emplace_back(std::move(name), std::move(png)); };
    show(&window_, std::move(setup));
    // `show` returns just an untyped weak handle, so the frame and the dialog are fetched through
    // the overlay root.
    frame_ = dynamic_cast<dialogs::form::FormFrame*>(root_->dialog());
    dialog_ = dynamic_cast<ExportDialog*>(frame_->dialog());
  }
  Submission& submission() const { return *dialog_->submission(); }
  std::string failure() const { return submission().error ? submission().error->message : std::string(); }
  void until_idle() {
    // A failed ASSERT leaves this helper only; the calling test carries on with its next line.
    ASSERT_TRUE(testing::pump_until([&] { return !submission().working; }));
  }

  // Declared before `window_` because members are initialised in order and a QWidget needs the
  // application to exist first. The comma expression turns that call into a member initialiser.
  bool app_ = (testing::test_app(), true);
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  std::unique_ptr<TestViewer> viewer_ = std::make_unique<TestViewer>();
  std::vector<std::pair<std::string, Bytes>> saved_;
  dialogs::form::FormFrame* frame_ = nullptr;
  ExportDialog* dialog_ = nullptr;
};

TEST_F(ExportDialogTest, OpensReadyForTheCurrentViewAndFollowsTheSides) {
  open();
  EXPECT_EQ(dialog_->size(), (std::pair<std::uint32_t, std::uint32_t>{1920, 1080}));
  EXPECT_EQ(dialog_->angle(), current_view);
  EXPECT_EQ(dialog_->background(), 0);
  EXPECT_TRUE(frame_->commit_key()->spec().interactive());
  auto* width = frame_->findChild<QLineEdit*>("studio-png-width");
  auto* note = frame_->findChild<QLabel*>("studio-png-size-note");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(note->text().toStdString(), i18n::text("studio-png-size-hint"));
  width->clear();
  // Real key presses are needed to raise `textEdited`. The field passes through 4, 40 and 409,
  // which are valid, before the last digit makes it too large.
  QTest::keyClicks(width, "4097");
  EXPECT_FALSE(frame_->commit_key()->spec().interactive());
  EXPECT_EQ(note->text().toStdString(), i18n::text("studio-png-size-invalid"));
  dialog_->confirm_angle(i18n::text("model-angle-top"));
  EXPECT_EQ(dialog_->angle(), 4);
  dialog_->confirm_angle("Sideways");
  EXPECT_EQ(dialog_->angle(), 4);
}

TEST_F(ExportDialogTest, AFrameIsEncodedAndHandedOverWithTheSuggestedName) {
  viewer_->present.background = std::array<float, 4>{0.5f, 0.5f, 0.5f, 1};
  open();
  // Both sides are untidy on purpose: " +2 " parses to 2 and "01" to 1, which the job's size
  // confirms below.
  dialog_->set_width(" +2 ");
  dialog_->set_height("01");
  dialog_->confirm_angle(i18n::text("model-angle-top"));
  frame_->try_commit();
  ASSERT_EQ(viewer_->jobs.size(), 1U);
  EXPECT_TRUE(submission().working);
  EXPECT_FALSE(frame_->cancel_key()->spec().interactive());
  auto& job = viewer_->jobs.front();
  EXPECT_EQ(job.width, 2U);
  EXPECT_EQ(job.height, 1U);
  EXPECT_EQ(job.view.pitch, 85);
  EXPECT_EQ(job.view.background, viewer_->present.background);
  dialog_->choose_background(1);  // the running export keeps what it was committed with
  // Blue comes first here, so 0, 0, 255, 255 is a red pixel and must be saved as 255, 0, 0, 255.
  // The green pixel reads the same in either order.
  job.reply.send(Frame{{0, 0, 255, 255, 0, 255, 0, 255}, 2, 1});
  until_idle();
  EXPECT_FALSE(submission().error);
  ASSERT_EQ(saved_.size(), 1U);
  EXPECT_EQ(saved_[0].first, "Castle.png");
  auto picture = tervane_image::decode_png_rgba(saved_[0].second);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST_F(ExportDialogTest, EachWayAnExportCanFailIsShownInTheDialog) {
  open();
  viewer_->worker_runs = false;
  frame_->try_commit();
  // This refusal is made inside the commit itself, before a job is queued, so there is nothing to
  // pump for.
  EXPECT_EQ(failure(), i18n::text("studio-png-not-ready"));
  viewer_->worker_runs = true;

  frame_->try_commit();
  viewer_->jobs.clear();  // the viewport closed: the worker dropped the job
  until_idle();
  EXPECT_EQ(failure(), i18n::text("studio-png-closed"));
  // A dropped reply brings no error text, so the refusal has a message and no technical details.
  EXPECT_FALSE(submission().error->technical);

  frame_->try_commit();
  // Answered jobs stay in the vector, so the newest one is at the back.
  viewer_->jobs.back().reply.send(std::unexpected(SceneError{SceneError::Kind::Render, "lost the device"}));
  until_idle();
  EXPECT_EQ(failure(), i18n::text("studio-png-failed"));
  EXPECT_EQ(submission().error->technical, "lost the device");

  frame_->try_commit();
  // 63 bytes where 4 x 4 x 4 = 64 are needed. The frame is measured against its own width and
  // height, not against the size the dialog asked for, so the failure comes from the encoder.
  viewer_->jobs.back().reply.send(Frame{std::vector<std::uint8_t>(4 * 4 * 4 - 1), 4, 4});
  until_idle();
  EXPECT_EQ(failure(), i18n::text("studio-png-failed"));
  EXPECT_EQ(submission().error->technical, frame_mismatch);
  EXPECT_TRUE(saved_.empty());

  dialog_->set_width("640");  // an edit clears the failure
  EXPECT_FALSE(submission().error);
  viewer_.reset();  // the viewer itself is gone
  frame_->try_commit();
  EXPECT_EQ(failure(), i18n::text("studio-png-not-ready"));
}

// A real preview worker on llvmpipe draws the picture; read back with libpng it has the asked
// size, the build in the middle and the asked background around it.
TEST_F(ExportDialogTest, APictureRenderedByThePreviewWorkerReadsBackAtItsSize) {
  namespace fixture = tervane_schematic_render::testing;
  auto started = worker::Worker::start(
      fixture::litematic(fixture::schematic_of(fixture::box_of({0, 0, 0}, {1, 1, 1}, "minecraft:stone"))),
      meshwright::testing::tiny_baked_pack(), {});
  ASSERT_TRUE(started) << started.error();
  viewer_->real.emplace(std::move(*started));
  viewer_->present.background = std::array<float, 4>{0.2f, 0.4f, 0.6f, 1};
  open("castle.litematic");
  // Both passes use the same open dialog, which also shows that a finished export can be followed
  // by another.
  for (std::uint8_t background : {0, 1}) {
    // Emptied so that the count below covers this pass alone.
    saved_.clear();
    dialog_->choose_background(background);
    dialog_->set_width("96");
    dialog_->set_height("64");
    dialog_->confirm_angle(i18n::text("model-angle-isometric"));
    frame_->try_commit();
    until_idle();
    ASSERT_FALSE(submission().error) << submission().error->message << " "
                                     << submission().error->technical.value_or("");
    ASSERT_EQ(saved_.size(), 1U);
    EXPECT_EQ(saved_[0].first, "castle.png");
    auto picture = tervane_image::decode_png_rgba(saved_[0].second);
    ASSERT_TRUE(picture) << picture.error().message();
    EXPECT_EQ(picture->width, 96U);
    EXPECT_EQ(picture->height, 64U);
    const auto* corner = picture->pixels.data();
    // Row 32 of 64 and column 48 of 96: (3072 + 48) * 4 = 12480 is the byte where the middle pixel
    // starts.
    const std::size_t centre = (32 * 96 + 48) * 4;
    if (background == 1) {
      EXPECT_EQ(corner[3], 0);
    } else {
      EXPECT_EQ(corner[3], 255);
      // Compares the two channels instead of exact values; with red and blue left unswapped the
      // order would be reversed.
      EXPECT_GT(corner[2], corner[0]);  // the panel's blue over its red
    }
    // Tells most in the transparent pass, where an opaque middle can only come from the drawn
    // build.
    EXPECT_EQ(picture->pixels[centre + 3], 255);
    EXPECT_GT(picture->pixels[centre], 0);  // the stone's red
  }
}

// NOLINTEND(bugprone-unchecked-optional-access)

}  // namespace
}  // namespace tervane_ui::schematic_studio::png_export
