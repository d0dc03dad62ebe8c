#include "tervane_app/images.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tervane_testkit/http_server.hpp"

namespace tervane_app::images {
namespace {

using tervane_testkit::Fault;
using tervane_testkit::HttpResponse;
using tervane_testkit::HttpServer;
using tervane_testkit::When;

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

int threads_named(std::string_view name) {
  int count = 0;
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
  int before = threads_named("tervane-images");
  auto client = ImageClient::create();
  ASSERT_TRUE(client) << client.error();
  EXPECT_EQ(threads_named("tervane-images"), before + 1);  // its own transport, one thread
  auto ok = (*client)->send(server.url("/icon.png"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(text_of(ok->body), "PNGBYTES");
  EXPECT_EQ(server.received("/icon.png").front().header("User-Agent"), "Tervanex/0.2.4");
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
  server.redirect("/to-file.png", 302, "file:///etc/passwd");
  auto client = ImageClient::create();
  ASSERT_TRUE(client);
  auto moved = (*client)->send(server.url("/moved.png"));
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(text_of(moved->body), "REAL");
  EXPECT_FALSE((*client)->get(server.url("/to-file.png")));
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x.png", "javascript:alert(1)", "not an address"}) {
    auto refused = (*client)->send(address);
    ASSERT_FALSE(refused) << address;
    EXPECT_TRUE(refused.error().starts_with("image request failed: ")) << refused.error();
  }
}

TEST(ImageClient, RefusesBodiesPast32MiBAndGivesUpOnASilentServer) {
  HttpServer server;
  server.serve("/huge.png", std::string((40u << 20), 'x'));
  server.route("GET", "/silent.png", HttpResponse::ok("late"));
  server.inject("/silent.png", When::always(), Fault::stall_before_headers());
  server.serve("/chunked.png", std::string((40u << 20), 'y'));
  server.inject("/chunked.png", When::always(), Fault::chunked());
  auto client = ImageClient::create({.limit = std::chrono::seconds(1), .ca_file = {}});
  ASSERT_TRUE(client);
  EXPECT_FALSE((*client)->send(server.url("/huge.png")));     // by its declared length
  EXPECT_FALSE((*client)->send(server.url("/chunked.png")));  // while reading
  auto started = std::chrono::steady_clock::now();
  auto silent = (*client)->send(server.url("/silent.png"));
  ASSERT_FALSE(silent);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  server.stop();
}

}  // namespace
}  // namespace tervane_app::images
