/*
 * Drives the image client against loopback HTTP servers whose routes, redirects and faults play
 * the web. Four tests call the client directly and check its replies, its error texts and, where
 * an address must not be contacted, the servers' request counts. The last puts the client behind a
 * picture cache and forty widgets, and holds the replies at a gate so the loading state can be
 * examined before pictures arrive. Because the default options refuse loopback, tests that need an
 * answer open it with through_loopback or a classifier of their own.
 */
#include "tervane_app/images.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QTest>
#include <QThreadPool>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tervane_image/jpeg.hpp"
#include "tervane_image/png.hpp"
#include "tervane_image/test_animations.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_ui/pictures/picture_view.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app::images {
namespace {

using tervane_testkit::Fault;
using tervane_testkit::Gate;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// A client that lets the test's loopback peers through.
Options through_loopback() {
  Options options;
  options.addresses.allowed = tervane_transfer::reach::loopback;
  return options;
}

int threads_named(std::string_view name) {
  int count = 0;
  // Linux lists each thread of the process as a directory here, with its name in "comm". The
  // kernel keeps 15 characters of a name; "tervane-images" has 14, so it can be compared whole.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) ++count;
  }
  return count;
}

TEST(ImageClient, GetsWithItsUserAgentAndKeepsErrorStatuses) {
  HttpServer server;
  server.serve("/icon.png", "PNGBYTES");
  server.route("GET", "/gone.png", HttpResponse::text(404, "Not Found  \r\nsecond line\n"));
  // Other clients in the process may have threads of this name, so the checks compare with this
  // count rather than with zero.
  int before = threads_named("tervane-images");
  auto client = ImageClient::create(through_loopback());
  ASSERT_TRUE(client) << client.error();
  EXPECT_EQ(threads_named("tervane-images"), before);  // the transport starts with its first request
  auto ok = (*client)->send(server.url("/icon.png"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(threads_named("tervane-images"), before + 1);  // its own transport, one thread
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(text_of(ok->body), "PNGBYTES");
  EXPECT_EQ(server.received("/icon.png").front().header("User-Agent"), "Tervanex/0.2.4");
  // send treats the 404 as a reply and keeps its body byte for byte; get, below, makes an error of
  // the same page and quotes only its first line, without the trailing spaces.
  auto missing = (*client)->send(server.url("/gone.png"));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(text_of(missing->body), "Not Found  \r\nsecond line\n");
  auto for_cache = (*client)->get(server.url("/gone.png"));
  ASSERT_FALSE(for_cache);
  EXPECT_EQ(for_cache.error().kind, tervane_ui::pictures::LoadError::Kind::BadStatus);
  EXPECT_TRUE(for_cache.error().text.ends_with(": Not Found")) << for_cache.error().text;
}

TEST(ImageClient, FollowsRedirectsOverHttpOnlyAndRefusesOtherSchemes) {
  HttpServer server;
  server.serve("/real.png", "REAL");
  server.redirect("/moved.png", 302, "/real.png");
  // The first address is plain http and passes the client's own scheme check; it is the redirect's
  // target that has to be refused.
  server.redirect("/to-file.png", 302, "file:///etc/passwd");
  auto client = ImageClient::create(through_loopback());
  ASSERT_TRUE(client);
  auto moved = (*client)->send(server.url("/moved.png"));
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(text_of(moved->body), "REAL");
  EXPECT_FALSE((*client)->get(server.url("/to-file.png")));
  // Whichever check turns an address down, the error starts with the same words.
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "javascript:alert(1)", "not an address"}) {
    auto refused = (*client)->send(address);
    ASSERT_FALSE(refused) << address;
    EXPECT_TRUE(refused.error().starts_with("image request failed: ")) << refused.error();
  }
}

TEST(ImageClient, RefusesPicturesOnThisComputerOrThePlayersNetworkBeforeConnecting) {
  HttpServer server;
  server.serve("/icon.png", "PNGBYTES");
  HttpServer inside;
  inside.serve("/router.png", "ROUTER");
  server.redirect("/to-inside.png", 302, inside.url("/router.png"));
  server.redirect("/to-hex.png", 302, fmt::format("http://0x7f000001:{}/router.png", inside.port()));
  // As the player's client has it: nothing on this computer or its network. The literal
  // addresses are refused before any connection opens, so nothing reaches them.
  auto plain = ImageClient::create();
  ASSERT_TRUE(plain);
  // Private ranges, a link-local address and loopback. The last entry is a server that is really
  // running, so its request count of zero shows that the refusal came before any request.
  const std::vector<std::string> inside_addresses{"http://192.168.1.1/router.png", "http://10.1.2.3/x.png",
                                                  "http://169.254.169.254/latest/meta-data", server.url("/icon.png")};
  for (const auto& address : inside_addresses) {
    auto refused = (*plain)->send(address);
    ASSERT_FALSE(refused) << address;
    EXPECT_TRUE(refused.error().starts_with("image request failed: refused to connect to ")) << refused.error();
    EXPECT_TRUE(refused.error().ends_with(": it is on this computer or its local network")) << refused.error();
  }
  EXPECT_EQ(server.requests("/icon.png"), 0u);
  // The first server stands for a public site; its redirects into the player's machine stop.
  Options outside;
  outside.addresses.classify = [public_port = server.port()](const std::string& address, std::uint16_t port) {
    return port == public_port ? tervane_transfer::reach::none : *tervane_transfer::reach_of({address});
  };
  auto client = ImageClient::create(outside);
  ASSERT_TRUE(client);
  EXPECT_EQ(text_of((*client)->send(server.url("/icon.png"))->body), "PNGBYTES");
  for (const char* path : {"/to-inside.png", "/to-hex.png"}) {
    auto refused = (*client)->send(server.url(path));
    ASSERT_FALSE(refused) << path;
    EXPECT_NE(refused.error().find("refused to connect to 127.0.0.1:"), std::string::npos) << refused.error();
  }
  EXPECT_EQ(inside.requests("/router.png"), 0u);
}

TEST(ImageClient, RefusesBodiesPast32MiBAndGivesUpOnASilentServer) {
  HttpServer server;
  // 40 MiB is 41943040 bytes, over the limit of 33554432.
  server.serve("/huge.png", std::string((40u << 20), 'x'));
  server.route("GET", "/silent.png", HttpResponse::ok("late"));
  server.inject("/silent.png", When::always(), Fault::stall_before_headers());
  server.serve("/chunked.png", std::string((40u << 20), 'y'));
  // A chunked reply declares no length, so the limit can only take effect on the bytes as they
  // arrive.
  server.inject("/chunked.png", When::always(), Fault::chunked());
  auto client =
      ImageClient::create({.limit = std::chrono::seconds(1), .ca_file = {}, .addresses = through_loopback().addresses});
  ASSERT_TRUE(client);
  EXPECT_FALSE((*client)->send(server.url("/huge.png")));     // by its declared length
  EXPECT_FALSE((*client)->send(server.url("/chunked.png")));  // while reading
  auto started = std::chrono::steady_clock::now();
  auto silent = (*client)->send(server.url("/silent.png"));
  ASSERT_FALSE(silent);
  // The client's limit is 1 s here. Five seconds leave room for a slow machine and still show that
  // the default 30 s was not used.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  server.stop();
}

tervane_image::RgbaPicture filled(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  tervane_image::RgbaPicture picture{width, height, {}};
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    // Four bytes per pixel, red to alpha: shade 10 gives 10, 245, 90, 255.
    picture.pixels.insert(picture.pixels.end(), {shade, std::uint8_t(255 - shade), 90, 255});
  }
  return picture;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(ImageClient, FortyPictureViewsLoadEachLoopbackSourceOnceAndRedrawOnce) {
  using tervane_ui::pictures::PictureCache;
  using tervane_ui::pictures::PictureView;
  using tervane_ui::pictures::Source;
  namespace fixtures = tervane_image::testing_pictures;
  tervane_ui::testing::test_app();
  HttpServer server;
  std::vector<std::string> paths;
  auto serve = [&](const std::string& path, const std::string& body) {
    server.serve(path, body);
    paths.push_back(path);
  };
  // Two rounds of five formats make ten sources. Sizes or colours depend on i, so the two files of
  // a format differ.
  for (std::uint8_t i = 0; i < 2; ++i) {
    auto n = std::to_string(i);
    serve("/icon" + n + ".png", as_text(*tervane_image::encode_png(filled(20 + i, 20, 10 * i))));
    tervane_image::RgbPicture rgb{30, 20, std::vector<std::uint8_t>(30 * 20 * 3, std::uint8_t(60 + i))};
    serve("/photo" + n + ".jpg", as_text(*tervane_image::encode_jpeg(rgb, 80)));
    serve("/icon" + n + ".webp", as_text(fixtures::encode_webp(filled(16, 16 + i, 200))));
    serve("/spin" + n + ".gif",
          as_text(fixtures::encode_gif(12, 12,
                                       {{std::vector<std::uint8_t>(144, i)}, {std::vector<std::uint8_t>(144, 7)}})));
    serve("/logo" + n + ".svg", "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='" + std::to_string(8 + i) +
                                    "'><circle cx='4' cy='4' r='3' fill='teal'/></svg>");
  }
  // While the gate is closed no reply sends its headers, which keeps the views in Loading for as
  // long as the checks need.
  Gate gate;
  server.inject_all(When::always(), Fault::hold_before_headers(gate));
  auto client = ImageClient::create(through_loopback());
  ASSERT_TRUE(client) << client.error();
  PictureCache cache(2048, 64ull << 20, *client);

  // Declared after the cache, so the window and the views it owns are destroyed before the cache
  // they point to.
  QWidget window;
  auto* grid = new QGridLayout(&window);
  std::vector<PictureView*> views;
  for (std::size_t i = 0; i < 40; ++i) {
    // Forty views over ten paths: views 0, 10, 20 and 30 share the first source, and so on.
    auto* view = new PictureView(&cache, Source::web(server.url(paths[i % paths.size()])));
    view->setFixedSize(24, 24);
    grid->addWidget(view, static_cast<int>(i / 8), static_cast<int>(i % 8));
    views.push_back(view);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Loads block a thread of the pool each: as many sources as it has threads are asked for at
  // once, none answered; the rest wait their turn.
  auto at_once = std::min<std::size_t>(paths.size(), std::size_t(QThreadPool::globalInstance()->maxThreadCount()));
  // With a pool of 4 threads this waits for 4 requests, with 16 threads for all 10. Waiting for
  // ten on the smaller pool would never succeed, as blocked loads free no thread.
  ASSERT_TRUE(gate.wait_for_waiting(at_once));
  QCoreApplication::processEvents();
  // Ten loads for forty views, counted even while some still wait for a pool thread.
  EXPECT_EQ(cache.loads_started(), paths.size());
  std::vector<int> before;
  for (PictureView* view : views) {
    EXPECT_EQ(view->shown(), PictureView::Shown::Loading);
    // Taken while the view shows Loading, so paints caused by the window's first display don't
    // count as redraws.
    before.push_back(view->paints());
  }
  gate.open();
  auto all_shown = [&] {
    return std::ranges::all_of(views, [](PictureView* v) { return v->shown() == PictureView::Shown::Picture; });
  };
  // Waits about ten seconds at most, in steps of 10 ms, and stops as soon as all pictures show.
  for (int i = 0; i < 1000 && !all_shown(); ++i) QTest::qWait(10);
  // Gives a surplus repaint the chance to happen before the paints are compared.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_EQ(views[i]->shown(), PictureView::Shown::Picture) << paths[i % paths.size()];
    // Exactly one more paint: the change from Loading to the picture, with none added by other
    // sources arriving.
    EXPECT_EQ(views[i]->paints(), before[i] + 1) << paths[i % paths.size()];
  }
  // The server's own count confirms the cache's: four views of one source cost a single request.
  for (const std::string& path : paths) EXPECT_EQ(server.requests(path), 1u) << path;
  EXPECT_EQ(cache.loads_started(), paths.size());
}

}  // namespace
}  // namespace tervane_app::images
