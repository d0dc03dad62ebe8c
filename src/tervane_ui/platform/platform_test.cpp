/*
 * Checks the platform glue against fake systems and panels, so no desktop setting is read and no
 * dialog opens. The motion tests follow one question from `apply_motion` through an optional hold
 * to an immediate or late answer, and read the result from the process-wide flag. The others count
 * hook calls, round-trip pictures through the clipboard and compare the paths that come back.
 * Because the motion flag and the forced appearance outlive each test, their values carry over
 * from one to the next.
 */
#include "tervane_ui/platform/platform.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::platform {
namespace {

// Inherits the default `ask_reduced_motion`, which answers before it returns, so `apply_motion`
// knows the wish straight away.
struct FakeSystem : SystemSettings {
  Tone tone = Tone::Light;
  bool reduce = false;
  Tone appearance() const override { return tone; }
  bool reduced_motion() const override { return reduce; }
};

// Calls `done` inside `open` and `save`, so results can be checked on the next line.
struct FakePanels : FilePanels {
  std::vector<std::filesystem::path> chosen;
  std::optional<std::filesystem::path> saved;
  void open(const OpenOptions&, std::function<void(std::vector<std::filesystem::path>)> done) override { done(chosen); }
  void save(const std::filesystem::path&, const std::string&,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    done(saved);
  }
};

TEST(Platform, FollowingTheSystemRestoresItsFirstWish) {
  theme::look::Context context;
  FakeSystem system;
  system.reduce = true;
  Glue glue(context, &system);
  glue.apply_motion(MotionPreference::System);
  EXPECT_TRUE(motion_reduced());
  glue.apply_motion(MotionPreference::Full);
  EXPECT_FALSE(motion_reduced());
  system.reduce = false;  // changed later: not followed until the next start
  // The stored answer from the first call is used again, so the flag turns true although the fake
  // now says false.
  glue.apply_motion(MotionPreference::System);
  EXPECT_TRUE(motion_reduced());
  glue.apply_motion(MotionPreference::Reduce);
  EXPECT_TRUE(motion_reduced());
  EXPECT_EQ(glue.system_motion(), true);
  // Leaves the shared flag at false for the tests that run after this one.
  glue.apply_motion(MotionPreference::Full);
}

// A system that answers only when told, as the desktop's does once its program has ended.
struct LateSystem : FakeSystem {
  // Mutable because the question is asked through a const method.
  mutable std::vector<std::function<void(bool)>> waiting;
  void ask_reduced_motion(std::function<void(bool)> answer) const override { waiting.push_back(std::move(answer)); }
};

// The window does not wait for the system's wish: the system's choice animates until it
// answers and follows it after; a forced choice holds either way; a glue gone ignores it.
TEST(Platform, ALateSystemAnswerIsFollowedWhenItComes) {
  theme::look::Context context;
  LateSystem system;
  {
    Glue glue(context, &system);
    glue.apply_motion(MotionPreference::System);
    // The second call comes while the first question is still open and must not add another.
    glue.apply_motion(MotionPreference::System);
    ASSERT_EQ(system.waiting.size(), 1u);  // asked once
    EXPECT_FALSE(motion_reduced());
    EXPECT_EQ(glue.system_motion(), std::nullopt);
    system.waiting.front()(true);
    EXPECT_TRUE(motion_reduced());
    EXPECT_EQ(glue.system_motion(), true);

    // A second glue keeps its own answer and asks for itself, but writes the same flag as the
    // first.
    Glue forced(context, &system);
    forced.apply_motion(MotionPreference::Full);
    ASSERT_EQ(system.waiting.size(), 2u);
    // The wish is stored although Full is in force; it shows only when the choice returns to
    // System below.
    system.waiting.back()(true);
    EXPECT_FALSE(motion_reduced());
    forced.apply_motion(MotionPreference::System);
    EXPECT_TRUE(motion_reduced());
    forced.apply_motion(MotionPreference::Full);
    EXPECT_EQ(system.waiting.size(), 2u);  // the first answer is kept
  }
  {
    Glue gone(context, &system);
    gone.apply_motion(MotionPreference::Full);
  }
  // This is the third question, from the destroyed glue. Its weak pointer has expired, so the
  // callback returns without touching the glue or the flag.
  system.waiting.back()(true);
  EXPECT_FALSE(motion_reduced());
}

// The program puts the question off until its window is painted: a forced choice holds at once,
// the system is asked once the question is let go, and a glue gone by then asks nothing.
TEST(Platform, APutOffMotionQuestionIsAskedWhenLetGo) {
  theme::look::Context context;
  LateSystem system;
  std::vector<std::function<void()>> held;
  {
    Glue glue(context, &system);
    // Keeps the question instead of running it, so the test decides when it is let go.
    glue.defer_question = [&](std::function<void()> ask) { held.push_back(std::move(ask)); };
    glue.apply_motion(MotionPreference::Reduce);
    EXPECT_TRUE(motion_reduced());
    // The question from the Reduce call is still held, so this call adds none. With no answer yet,
    // System means animated.
    glue.apply_motion(MotionPreference::System);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(system.waiting.empty());
    EXPECT_FALSE(motion_reduced());
    held.front()();
    ASSERT_EQ(system.waiting.size(), 1u);
    system.waiting.front()(true);
    EXPECT_TRUE(motion_reduced());

    Glue gone(context, &system);
    // The copied hook fills the same `held` list, so this glue's question becomes the second
    // entry.
    gone.defer_question = glue.defer_question;
    gone.apply_motion(MotionPreference::Full);
    EXPECT_FALSE(motion_reduced());
  }
  ASSERT_EQ(held.size(), 2u);
  // The glue is gone when its question is let go, so the system is not reached and still has only
  // the one question from before.
  held.back()();
  EXPECT_EQ(system.waiting.size(), 1u);
}

TEST(Platform, AppearanceLookAndCatalogueRunTheSynchronisation) {
  // The default synchronisation at the end applies the Qt theme, which takes place only with a
  // QApplication.
  testing::test_app();
  theme::look::Context context;
  FakeSystem system;
  system.tone = Tone::Dark;
  Glue glue(context, &system);
  int syncs = 0;
  // Replacing the hook means these three calls store their values without tuning the look.
  glue.sync = [&] { ++syncs; };
  glue.apply_appearance(Appearance::Light);
  glue.apply_look({});
  glue.apply_catalog(theme::look::Catalog::with_local({}, {}));
  EXPECT_EQ(syncs, 3);
  EXPECT_EQ(glue.appearance(), Appearance::Light);
  EXPECT_TRUE(context.choice.has_value());
  EXPECT_TRUE(context.catalog.has_value());

  // A forced appearance would win over every choice below, so it is cleared first.
  set_review_appearance(std::nullopt);
  EXPECT_EQ(mode_for(Appearance::Light, system), Tone::Light);
  EXPECT_EQ(mode_for(std::nullopt, system), Tone::Dark);
  EXPECT_EQ(mode_for(Appearance::System, system), Tone::Dark);
  Glue real(context, &system);
  real.apply_appearance(Appearance::Dark);  // the default synchronisation tunes the look
  ASSERT_TRUE(context.look.has_value());
  EXPECT_EQ(context.component.mode, theme::tokens::Mode::Dark);
}

TEST(Platform, WallpaperRedrawsOnlyOnChange) {
  theme::look::Context context;
  FakeSystem system;
  Glue glue(context, &system);
  int redraws = 0;
  glue.redraw = [&] { ++redraws; };
  glue.apply_wallpaper(std::filesystem::path("dune.png"), false, false);
  glue.apply_wallpaper(std::filesystem::path("dune.png"), false, false);
  EXPECT_EQ(redraws, 1);
  // Same picture, but the missing flag differs, which is enough to count as a change.
  glue.apply_wallpaper(std::filesystem::path("dune.png"), false, true);
  EXPECT_EQ(redraws, 2);
  glue.apply_wallpaper(std::nullopt, true, false);
  EXPECT_EQ(redraws, 3);
}

TEST(Platform, ClipboardPicturesByTheirSignature) {
  testing::test_app();
  auto bytes = [](std::initializer_list<int> v) {
    std::vector<std::byte> out;
    for (int b : v) out.push_back(std::byte(b));
    return out;
  };
  EXPECT_EQ(image_format(bytes({0xFF, 0xD8, 0xFF})), "JPEG");
  // One byte is too short for the JPEG signature, so the answer falls back to PNG.
  EXPECT_EQ(image_format(bytes({0xFF})), "PNG");
  EXPECT_EQ(image_format(bytes({0x89, 'P', 'N', 'G'})), "PNG");

  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (const char* format : {"PNG", "JPEG"}) {
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    EXPECT_TRUE(copy_image(std::as_bytes(std::span(encoded.constData(), static_cast<std::size_t>(encoded.size())))));
    // Only the size is compared, since JPEG is lossy and may shift the colours.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3)) << format;
  }
}

TEST(Platform, PanelsGiveTheFirstChosenPathOrNothing) {
  FakePanels fake;
  fake.chosen = {"/a/one.png", "/a/two.png", "/a/three.png"};
  std::optional<std::filesystem::path> got;
  OpenOptions several;
  several.several = true;
  pick_path(fake, several, [&](auto p) { got = p; });
  EXPECT_EQ(got, std::filesystem::path("/a/one.png"));
  fake.chosen.clear();
  // `got` still holds the first path here, so an empty result also proves that the callback ran
  // and cleared it.
  pick_path(fake, {}, [&](auto p) { got = p; });
  EXPECT_FALSE(got);
  fake.saved = "/a/log.txt";
  pick_save_path(fake, "/a", "log.txt", [&](auto p) { got = p; });
  EXPECT_EQ(got, std::filesystem::path("/a/log.txt"));
  // The label is chosen at compile time, so this expectation holds for a Linux build.
  EXPECT_EQ(reveal_label_id(), "common-reveal-linux");
}

}  // namespace
}  // namespace tervane_ui::platform
