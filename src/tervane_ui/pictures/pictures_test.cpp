/*
 * Follows a picture from encoded bytes or raw pixels through decoding and the cache to the widgets
 * that draw it. Input files are encoded in memory by small helpers, and Held stores background
 * work so that a test decides when a load happens. Several cache tests call load(), settle() and
 * frame_ended() by hand to play out frames without painting. Others show a real window and use
 * repaint() and the event loop to check that painting drives the same rules. The project icon
 * tests at the end compare grabbed images of its placeholder.
 */
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "tervane_image/jpeg.hpp"
#include "tervane_image/png.hpp"
#include "tervane_image/test_animations.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/pictures/after_paint.hpp"
#include "tervane_ui/pictures/decode.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/pictures/picture_view.hpp"
#include "tervane_ui/pictures/pixels.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::pictures {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a picture with one colour, opaque red by default, and encodes it. The product is taken in
// size_t so that large sides do not wrap at 32 bits.
Bytes png(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba = {255, 0, 0, 255}) {
  tervane_image::RgbaPicture picture{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
    picture.pixels.insert(picture.pixels.end(), rgba.begin(), rgba.end());
  return *tervane_image::encode_png(picture);
}

// A uniform grey JPEG: the tests that use it look at its size and whether it loads, not at its
// colours.
Bytes jpeg(std::uint32_t width, std::uint32_t height) {
  tervane_image::RgbPicture picture{width, height, Bytes(std::size_t{width} * height * 3, 128)};
  return *tervane_image::encode_jpeg(picture, 80);
}

// The JPEG with an APP1 segment that declares orientation 6 (a quarter turn).
Bytes turned(Bytes file) {
  Bytes app1{0xFF, 0xE1, 0,    0,    'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
             0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,  0, 0, 0, 0};
  // The segment length counts its own two bytes but not the two marker bytes before them: 36 - 2 =
  // 34, which fits the low byte.
  app1[3] = static_cast<std::uint8_t>(app1.size() - 2);
  // Goes in right after the two-byte start-of-image marker, which has to stay first in a JPEG.
  file.insert(file.begin() + 2, app1.begin(), app1.end());
  return file;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// The same solid fill as png(), left unencoded for the WebP encoders.
tervane_image::RgbaPicture filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
  tervane_image::RgbaPicture picture{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i)
    picture.pixels.insert(picture.pixels.end(), rgba.begin(), rgba.end());
  return picture;
}

// Frame i is filled with palette index i, so a test can tell from a pixel's colour which frame it
// got. The default delay of 10 centiseconds is 100 ms.
Bytes gif(int side, int frames, int delay_centiseconds = 10) {
  std::vector<tervane_image::testing_pictures::GifFrame> all;
  for (int i = 0; i < frames; ++i) {
    all.push_back({Bytes(std::size_t(side) * side, static_cast<std::uint8_t>(i)), delay_centiseconds});
  }
  return tervane_image::testing_pictures::encode_gif(side, side, all);
}

// Still pictures come back as one ARGB32 frame whose longer side is at most 2048, with the aspect
// kept. 4000 x 3000 shrinks by 2048 / 4000 to 2048 x 1536, and smaller pictures are not enlarged.
// A 5000 x 1 strip would scale to a height of 0.4, so the short side has to stop at 1. Orientation
// swaps the sides, 40 x 20 becoming 20 x 40.
TEST(Decode, SizesOrientationAndByteOrder) {
  testing::test_app();
  struct Case {
    const char* what;
    Bytes bytes;
    int width;
    int height;
  } cases[] = {
      {"a large photo", jpeg(4000, 3000), 2048, 1536},
      {"a tall strip", png(1, 5000), 1, 2048},
      {"a wide strip", png(5000, 1), 2048, 1},
      {"a small PNG", png(100, 50), 100, 50},
      {"a quarter turn", turned(jpeg(40, 20)), 20, 40},
      {"a WebP quarter turn", tervane_image::testing_pictures::encode_webp(filled(40, 20, {1, 2, 3, 255}), 6), 20, 40},
      {"a still GIF", gif(30, 1), 30, 30},
      {"an SVG", text(R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"/>)"), 64, 32},
      {"an SVG declaring a million pixels a side",
       text(
           R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000000" height="500000"><rect width="10" height="10"/></svg>)"),
       2048, 1024},
  };
  for (const Case& c : cases) {
    auto picture = decode(c.bytes, PictureCache::frame_bytes_limit, 2048);
    ASSERT_TRUE(picture) << c.what << ": " << picture.error().text;
    ASSERT_EQ(picture->frames.size(), 1u) << c.what;
    const QImage& image = picture->frames[0].image;
    EXPECT_EQ(image.format(), QImage::Format_ARGB32) << c.what;
    EXPECT_EQ(image.width(), c.width) << c.what;
    EXPECT_EQ(image.height(), c.height) << c.what;
  }
  auto red = decode(png(2, 2), PictureCache::frame_bytes_limit, 2048);
  ASSERT_TRUE(red);
  const uchar* first = red->frames[0].image.constBits();
  // Opaque red is the value 0xFFFF0000, which a little-endian machine stores as blue, green, red,
  // alpha.
  EXPECT_EQ((std::array<uchar, 4>{first[0], first[1], first[2], first[3]}), (std::array<uchar, 4>{0, 0, 255, 255}));
}

TEST(Decode, AnimationsKeepTheirFramesUntilTogetherTheyPassTheLimit) {
  testing::test_app();
  // The side limit of 100 applies to every frame, and a delay of 7 centiseconds becomes 70 ms.
  auto short_one = decode(gif(300, 3, 7), PictureCache::frame_bytes_limit, 100);
  ASSERT_TRUE(short_one) << short_one.error().text;
  ASSERT_EQ(short_one->frames.size(), 3u);
  for (const Frame& frame : short_one->frames) {
    EXPECT_EQ(frame.image.size(), QSize(100, 100));  // each fitted
    EXPECT_EQ(frame.delay, std::chrono::milliseconds(70));
  }
  // Frame i is palette entry i: red i, green 255 - i, blue 0.
  EXPECT_EQ(short_one->frames[2].image.pixel(50, 50), qRgba(2, 253, 0, 255));
  // 40 frames of 1000 x 1000 take 4,000,000 bytes each: the ninth passes 32 MiB.
  auto long_one = decode(gif(1000, 40), PictureCache::frame_bytes_limit, 2048);
  ASSERT_TRUE(long_one) << long_one.error().text;
  // Eight frames add up to 32,000,000 bytes, still below the 33,554,432 of 32 MiB. Once the limit
  // is passed, the first frame alone is kept as a still with no delay, not a shortened animation.
  ASSERT_EQ(long_one->frames.size(), 1u);
  EXPECT_EQ(long_one->frames[0].image.size(), QSize(1000, 1000));
  EXPECT_EQ(long_one->frames[0].delay, std::chrono::milliseconds(0));
  auto webp = decode(tervane_image::testing_pictures::encode_webp_animation(
                         {filled(8, 4, {255, 0, 0, 255}), filled(8, 4, {0, 0, 255, 100})}, 40),
                     PictureCache::frame_bytes_limit, 2048);
  ASSERT_TRUE(webp) << webp.error().text;
  ASSERT_EQ(webp->frames.size(), 2u);
  // The second frame's alpha of 100 has to survive unchanged: frames are neither flattened nor
  // premultiplied.
  EXPECT_EQ(webp->frames[1].image.pixel(0, 0), qRgba(0, 0, 255, 100));
  EXPECT_EQ(webp->frames[1].delay, std::chrono::milliseconds(40));
  Bytes broken = gif(8, 2);
  // Leaves 801 bytes, too few for even the first frame, so the result is an error and not a
  // picture with an empty frame list.
  broken.resize(13 + 768 + 8 + 12);
  auto none = decode(broken, PictureCache::frame_bytes_limit, 2048);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, LoadError::Kind::General);
  EXPECT_EQ(none.error().text, "no frame of the animation could be decoded");
}

TEST(Decode, RefusesWhatIsNoPicture) {
  testing::test_app();
  auto prose = decode(text("just some words, no picture"), PictureCache::frame_bytes_limit, 2048);
  ASSERT_FALSE(prose);
  // The error kind shows that plain text ends up with the SVG reader, which then rejects it.
  EXPECT_EQ(prose.error().kind, LoadError::Kind::Svg);
  Bytes cut = png(8, 8);
  // Keeps the 8-byte PNG signature but ends inside the first chunk's header, so the format is
  // recognisable while the size is not there to read.
  cut.resize(15);
  EXPECT_FALSE(decode(cut, PictureCache::frame_bytes_limit, 2048));
  EXPECT_FALSE(decode({}, PictureCache::frame_bytes_limit, 2048));
}

TEST(Pixels, ShortBuffersAndZeroSidesGiveNothing) {
  Bytes sixteen{10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
  // 2 x 2 pixels need 16 bytes, so 15 are refused, while the same buffer in full is accepted
  // below.
  EXPECT_FALSE(pixels_image(2, 2, std::span(sixteen).first(15)));
  EXPECT_FALSE(pixels_image(0, 2, sixteen));
  EXPECT_FALSE(pixels_image(2, 2, {}));
  // Each side is 1,073,741,824, above the side limit of 536,870,911, so the call returns before
  // any image is allocated.
  EXPECT_FALSE(pixels_image(0x40000000u, 0x40000000u, sixteen));  // the product overflows 32 bits
  auto picture = pixels_image(2, 2, sixteen);
  ASSERT_TRUE(picture);
  const QImage& image = picture->frames.at(0).image;
  EXPECT_EQ(image.size(), QSize(2, 2));
  const uchar* first = image.constBits();
  EXPECT_EQ((std::array<uchar, 4>{first[0], first[1], first[2], first[3]}), (std::array<uchar, 4>{30, 20, 10, 40}));
}

TEST(PictureCache, StatusTextIsTheBodysFirstLine) {
  // The first line ends at the line break, and the blanks and carriage return before it are
  // trimmed.
  EXPECT_EQ(status_text("Not Found  \r\nmore\nlines"), "Not Found");
  // A byte that is not valid UTF-8 becomes the three-byte replacement character, so the text can
  // be displayed.
  EXPECT_EQ(status_text("bad \xFF byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(status_text(""), "");
}

// Background work held until the test runs it.
struct Held {
  std::vector<std::function<void()>> work;
  Background background() {
    // The returned function captures this, so a Held has to be declared before the cache that uses
    // it and outlive it.
    return [this](std::function<void()> fn) { work.push_back(std::move(fn)); };
  }
  void run() {
    // The list is moved out first, so work queued by a running function goes into a fresh vector.
    // It does not disturb this loop and waits for the next run().
    auto now = std::move(work);
    work.clear();
    for (auto& fn : now) fn();
  }
};

// A row of 512 pixels takes 2048 bytes and 512 rows make 1,048,576, so the height sets the size in
// whole MiB. The pixels are left unset because the cache tests only count bytes.
Picture of_mebibytes(int mebibytes) {
  Picture picture;
  picture.frames.push_back({QImage(512, 512 * mebibytes, QImage::Format_ARGB32), {}});
  return picture;
}

TEST(PictureCache, EvictsOffScreenPicturesOldestFirstDownToTheBudget) {
  testing::test_app();
  Held held;
  PictureCache cache(2048, 64ull << 20, nullptr, held.background());
  QWidget window;
  window.show();
  for (int i = 0; i < 70; ++i) {
    Source source = Source::web("https://example.org/" + std::to_string(i));
    // load() records the source as drawn in this window, and settle() then delivers a result by
    // hand. The work stored in held is never run.
    cache.load(source, &window);
    cache.settle(source, of_mebibytes(1));
  }
  EXPECT_EQ(cache.used(), 70ull << 20);  // all drawn in this frame
  cache.frame_ended(&window);
  // The second frame draws only 60 to 69, which puts 0 to 59 off screen. The cache is 70 - 64 = 6
  // MiB over its budget, so the six oldest, 0 to 5, are evicted and 6 to 59 stay.
  for (int i = 60; i < 70; ++i) cache.load(Source::web("https://example.org/" + std::to_string(i)), &window);
  cache.frame_ended(&window);
  EXPECT_EQ(cache.used(), 64ull << 20);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(cache.holds(Source::web("https://example.org/" + std::to_string(i)))) << i;
  for (int i = 6; i < 70; ++i) EXPECT_TRUE(cache.holds(Source::web("https://example.org/" + std::to_string(i)))) << i;
  cache.release_unseen();
  EXPECT_EQ(cache.used(), 10ull << 20);  // only what is on screen
}

TEST(PictureCache, BudgetZeroKeepsOnlyWhatTheLastTwoFramesDrew) {
  testing::test_app();
  Held held;
  PictureCache cache(3840, 0, nullptr, held.background());
  QWidget window;
  window.show();
  Source wallpaper = Source::file("/wallpaper.png");
  Source other = Source::file("/other.png");
  cache.load(wallpaper, &window);
  cache.settle(wallpaper, of_mebibytes(1));
  cache.frame_ended(&window);
  EXPECT_TRUE(cache.holds(wallpaper));  // drawn in the frame that just ended
  // This frame does not ask for the wallpaper, so at its end nothing protects the picture from a
  // budget of zero.
  cache.load(other, &window);
  cache.frame_ended(&window);
  EXPECT_FALSE(cache.holds(wallpaper));
  // The other source is still loading and holds no pixels, so it adds nothing to the count.
  EXPECT_EQ(cache.used(), 0u);
}

TEST(PictureCache, AClosedWindowsPicturesGoAndFailuresAreForgottenOffScreen) {
  testing::test_app();
  Held held;
  PictureCache cache(2048, 0, nullptr, held.background());
  auto window = std::make_unique<QWidget>();
  window->show();
  Source shown = Source::web("https://example.org/a.png");
  Source broken = Source::web("https://example.org/b.png");
  cache.load(shown, window.get());
  cache.load(broken, window.get());
  cache.settle(shown, of_mebibytes(1));
  // A failure is stored as an entry like a picture. The next load() therefore returns the error
  // without starting a third load.
  cache.settle(broken, std::unexpected(LoadError{LoadError::Kind::BadStatus, "Not Found"}));
  EXPECT_EQ(std::get<LoadError>(cache.load(broken, window.get())).text, "Not Found");  // answered, not retried
  EXPECT_EQ(cache.loads_started(), 2u);
  cache.frame_ended(window.get());
  EXPECT_TRUE(cache.holds(broken));  // still drawn
  // Destroying the window ends its claim on both entries, so evicting down to zero removes the
  // picture and the remembered failure alike.
  window.reset();
  cache.evict_beyond(0);
  EXPECT_EQ(cache.entries(), 0u);
}

// A widget that asks for work after the frame it is painted in.
struct Asking : QWidget {
  std::function<void()> work;
  void paintEvent(QPaintEvent*) override {
    // The exchange empties work as it is handed over, so a second paint does not ask for it again.
    if (work) after_next_frame(window(), std::exchange(work, {}));
  }
};

TEST(AfterPaint, WorkAskedForInAPaintRunsRightAfterItsFrameAndOtherWorkWaitsForTheNext) {
  testing::test_app();
  QWidget window;
  auto* asking = new Asking;
  asking->setParent(&window);
  asking->resize(10, 10);
  window.resize(20, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // No PictureView is in this window to register it, so the test has to do so before the paint it
  // wants counted.
  watch_frames(&window);
  std::vector<std::string> ran;
  asking->work = [&] { ran.push_back("in paint"); };
  // repaint() paints synchronously, so the work asked for inside the paint has already run when it
  // returns.
  window.repaint();
  EXPECT_EQ(ran, std::vector<std::string>{"in paint"});  // no event loop needed
  // Asked for outside a paint, this work belongs to no current frame and has to wait until
  // something is drawn.
  after_next_frame(&window, [&] { ran.push_back("between frames"); });
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.size(), 1u);  // nothing was drawn
  asking->update();
  // update() only schedules a paint, and the platform may need more than one round of events to
  // deliver it. The bound of three keeps a failure from looping forever.
  for (int i = 0; i < 3 && ran.size() < 2; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(ran, (std::vector<std::string>{"in paint", "between frames"}));
}

// Here nothing calls frame_ended() by hand: the view registered its window when it was shown, and
// the end of each repaint() has to reach the cache by itself.
TEST(PictureCache, AFrameEndsWithThePaintThatAskedForItsPictures) {
  testing::test_app();
  Held held;
  PictureCache cache(3840, 0, nullptr, held.background());
  QWidget window;
  window.resize(40, 20);
  auto* view = new PictureView(&cache, Source::file("/wallpaper.png"), &window);
  view->resize(20, 20);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.repaint();
  cache.settle(Source::file("/wallpaper.png"), of_mebibytes(1));
  EXPECT_TRUE(cache.holds(Source::file("/wallpaper.png")));  // drawn in the frame that ended
  // The new source stays loading because held is never run, so the cache holds no pixels once the
  // wallpaper is gone.
  view->set_source(Source::file("/other.png"));
  window.repaint();  // a frame without it: released as that paint ends, no event loop needed
  EXPECT_FALSE(cache.holds(Source::file("/wallpaper.png")));
  EXPECT_EQ(cache.used(), 0u);
}

// Uses the shared standard cache with a real file, so reading and decoding run in the background
// as in the program.
TEST(PictureCache, ReleaseUnseenWaitsForTheEndOfTheCurrentUpdate) {
  testing::test_app();
  release_unseen();  // no caches yet: nothing happens
  QTemporaryDir folder;
  QString path = folder.filePath("picture.png");
  Bytes bytes = png(4, 4);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  Source source = Source::file(path.toStdString());
  PictureCache& cache = caches().standard();
  // No widget is given, so the entry counts as drawn by no window and can be released as soon as
  // it is loaded.
  cache.load(source, nullptr);
  // Waits at most 500 x 10 ms, five seconds, for the background result to arrive.
  for (int i = 0; i < 500 && cache.used() == 0; ++i) QTest::qWait(10);
  ASSERT_GT(cache.used(), 0u);
  release_unseen();
  EXPECT_TRUE(cache.holds(source)) << cache.entries() << " " << cache.used() << " " << &cache << " "
                                   << &caches().standard();
  // The release is queued on the event loop, so the entry is still held above and goes only once
  // events are processed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(cache.holds(source));
}

TEST(PictureCache, AResultForAGoneCacheIsDropped) {
  testing::test_app();
  Held held;
  auto cache = std::make_unique<PictureCache>(2048, 64ull << 20, nullptr, held.background());
  QWidget view;
  cache->load(Source::asset("icons/lucide/play.svg"), &view);
  cache.reset();
  // The stored function outlives the cache that queued it. Running it must drop the result and not
  // reach into the destroyed object, so getting to the end is the whole check.
  held.run();
  QCoreApplication::processEvents();  // nothing to deliver to, nothing happens
  SUCCEED();
}

// Serves files from memory and counts the requests for each address. The lock lets get() be called
// from several worker threads, and an address that is not in served fails with BadStatus.
struct CountingFetch final : Fetch {
  std::map<std::string, Bytes> served;
  std::map<std::string, int> asked;
  std::mutex lock;
  std::expected<Bytes, LoadError> get(const std::string& address) override {
    std::lock_guard guard(lock);
    ++asked[address];
    auto found = served.find(address);
    if (found == served.end()) return std::unexpected(LoadError{LoadError::Kind::BadStatus, "Not Found"});
    return found->second;
  }
};

TEST(PictureView, FortyViewsStartOneLoadPerSourceAndRedrawOnce) {
  testing::test_app();
  auto fetch = std::make_shared<CountingFetch>();
  fetch->served = {
      {"http://127.0.0.1/a.png", png(20, 20)},
      {"http://127.0.0.1/b.jpg", jpeg(30, 20)},
      {"http://127.0.0.1/c.svg", text(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>)")},
      {"http://127.0.0.1/d.png", png(64, 64, {0, 0, 255, 128})}};
  std::vector<std::string> addresses;
  for (const auto& [address, bytes] : fetch->served) addresses.push_back(address);
  Held held;
  PictureCache cache(2048, 64ull << 20, fetch, held.background());
  QWidget window;
  auto* grid = new QGridLayout(&window);
  std::vector<PictureView*> views;
  for (int i = 0; i < 40; ++i) {
    // With four addresses and 40 views, each address is shared by ten views, which have to join
    // one load.
    auto* view = new PictureView(&cache, Source::web(addresses[i % addresses.size()]));
    view->setFixedSize(24, 24);
    grid->addWidget(view, i / 8, i % 8);
    views.push_back(view);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.repaint();
  EXPECT_EQ(cache.loads_started(), addresses.size());
  std::vector<int> before;
  for (PictureView* view : views) {
    EXPECT_EQ(view->shown(), PictureView::Shown::Loading);
    // Showing a window may paint a view more than once, so the count so far is noted and only the
    // difference is checked.
    before.push_back(view->paints());
  }
  // Runs the four stored loads together. The event rounds after it deliver the results and the
  // repaints they ask for.
  held.run();
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i]->shown(), PictureView::Shown::Picture) << i;
    // Four results arrive, yet each view may be painted just once more: a result must not redraw
    // views of other sources or redraw its own twice.
    EXPECT_EQ(views[i]->paints(), before[i] + 1) << i;
  }
  for (const auto& [address, count] : fetch->asked) EXPECT_EQ(count, 1) << address;
}

TEST(PictureView, NoSourceShowsTheFallback) {
  testing::test_app();
  Held held;
  PictureCache cache(2048, 0, nullptr, held.background());
  PictureView view(&cache, std::nullopt);
  view.resize(20, 20);
  // grab() paints the view into a pixmap without showing it, which is enough to set shown().
  view.grab();
  EXPECT_EQ(view.shown(), PictureView::Shown::Fallback);
}

}  // namespace
}  // namespace tervane_ui::pictures

namespace tervane_ui::kit {
namespace {

// The rows agree with (seed + 1) % 5 for the first number and (seed / 5) % 4 for the second. Seed
// 4 wraps the first to 0, seed 5 raises the second to 1, and seed 20 is back at the look of seed
// 0.
TEST(ProjectIcon, PlaceholderLookBySeed) {
  struct Case {
    std::uint32_t seed;
    PlaceholderLook look;
  } cases[] = {{0, {1, 0}}, {1, {2, 0}}, {2, {3, 0}}, {3, {4, 0}}, {4, {0, 0}}, {5, {1, 1}}, {20, {1, 0}}};
  for (const Case& c : cases) EXPECT_EQ(placeholder_look(c.seed), c.look) << c.seed;
}

TEST(ProjectIcon, OnePlaceholderWhileLoadingAfterAFailureAndWithoutAnAddress) {
  testing::test_app();
  std::vector<std::function<void()>> held;
  // The work is stored in a vector that is declared before the cache, so it outlives the function
  // that refers to it.
  pictures::PictureCache cache(2048, 0, nullptr, [&](std::function<void()> fn) { held.push_back(std::move(fn)); });
  KitColors colors = Body::of(theme::spec::Tone::Dark);
  auto shot = [](QWidget* icon) { return icon->grab().toImage(); };
  std::unique_ptr<QWidget> bare(project_icon(std::nullopt, 7, colors, 48, &cache));
  std::unique_ptr<QWidget> loading(project_icon("https://example.org/icon.png", 7, colors, 48, &cache));
  loading->show();  // an open window keeps what it draws
  QImage without = shot(bare.get());
  QImage waiting = shot(loading.get());
  EXPECT_EQ(static_cast<pictures::PictureView*>(loading.get())->shown(), pictures::PictureView::Shown::Loading);
  // The load ends in an error because the cache was given a null fetch, and the event rounds below
  // bring that error to the view.
  for (auto& fn : held) fn();  // no fetch here: the load fails
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QImage failed = shot(loading.get());
  EXPECT_EQ(static_cast<pictures::PictureView*>(loading.get())->shown(), pictures::PictureView::Shown::Fallback);
  // All three states have to be pixel for pixel the same, so an icon does not change its look
  // while it loads or when it fails.
  EXPECT_EQ(without, waiting);
  EXPECT_EQ(without, failed);
  std::unique_ptr<QWidget> other(project_icon(std::nullopt, 8, colors, 48, &cache));
  // Another seed has to give another image. This also rules out that the comparisons above passed
  // on blank pictures.
  EXPECT_NE(shot(other.get()), without);
}

}  // namespace
}  // namespace tervane_ui::kit
