#include "tervane_core/accounts/yggdrasil/server.hpp"

#include <gtest/gtest.h>

#include "tervane_testkit/fake_yggdrasil.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::accounts::yggdrasil {
namespace {

namespace tk = tervane_testkit;
namespace tt = tervane_transfer;

TEST(AuthServerAddress, normalizes_what_a_user_types) {
  struct Case {
    const char* typed;
    const char* normalized;
  };
  for (auto [typed, normalized] :
       {Case{"  skins.example.org ", "https://skins.example.org/"},
        Case{"HTTPS://Skins.Example.ORG:443/api/yggdrasil", "https://skins.example.org/api/yggdrasil"},
        Case{"http://127.0.0.1:8080/a/../api/", "http://127.0.0.1:8080/api/"},
        Case{"http://skins.example.org:80", "http://skins.example.org/"}}) {
    auto address = normalize_address(typed);
    ASSERT_TRUE(address) << typed << ": " << address.error().message();
    EXPECT_EQ(*address, normalized) << typed;
  }
  for (const char* typed :
       {"", "ftp://skins.example.org/", " file:///etc/passwd", "skins.example.org/?next=http://x y"}) {
    auto refused = normalize_address(typed);
    ASSERT_FALSE(refused) << typed;
    EXPECT_EQ(refused.error().message(),
              std::string("the authentication server answered oddly: not an address: ") + typed);
  }
}

TEST(AuthServerAddress, compares_with_an_optional_trailing_slash_only) {
  EXPECT_TRUE(same_address("https://a.example/api", "https://a.example/api/"));
  EXPECT_FALSE(same_address("https://a.example/API/", "https://a.example/api/"));
  EXPECT_FALSE(same_address("https://a.example/api//", "https://a.example/api/"));
  EXPECT_TRUE((AuthServer{"http://a/", {}, {}, false}).is_insecure());
  EXPECT_FALSE((AuthServer{"HTTP://a/", {}, {}, false}).is_insecure());
  EXPECT_FALSE((AuthServer{"https://a/", {}, {}, false}).is_insecure());
}

TEST(AuthServerMetadata, reads_name_links_and_the_login_flag) {
  auto server = AuthServer::from_metadata(
      "https://a.example/api",
      R"({"meta":{"serverName":"Skins","links":{"homepage":"https://a.example/","n":3},"feature.non_email_login":true}})");
  ASSERT_TRUE(server);
  EXPECT_EQ(*server, (AuthServer{"https://a.example/api/", "Skins", {{"homepage", "https://a.example/"}}, true}));

  auto plain = AuthServer::from_metadata("https://a.example/",
                                         R"({"meta":{"serverName":"  ","feature.non_email_login":"true"}})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (AuthServer{"https://a.example/", std::nullopt, {}, false}));

  auto html = AuthServer::from_metadata("https://a.example/", "<html>not json</html>");
  ASSERT_FALSE(html);
  EXPECT_EQ(html.error().message(), "the authentication server answered oddly: <html>not json</html>");
}

class Locate : public ::testing::Test {
 protected:
  tk::HttpServer server;
  tk::FakeYggdrasil fake{server};
  tt::DefaultTransport transport = *tt::DefaultTransport::create();
};

TEST_F(Locate, follows_the_api_location_header_once) {
  auto located = locate_server(transport, server.base_url());
  ASSERT_TRUE(located) << located.error().message();
  EXPECT_EQ(located->address, fake.api_root());
  EXPECT_EQ(located->name, "Fake Skins");
  EXPECT_TRUE(located->non_email_login);
  EXPECT_EQ(server.requests("/"), 1u);
  EXPECT_EQ(server.requests("/api/yggdrasil/"), 1u);

  // The API root names itself (with or without its slash): no second read.
  server.inject("/api/yggdrasil/", tk::When::always(),
                tk::Fault::add_header("x-authlib-injector-api-location", "/api/yggdrasil"));
  ASSERT_TRUE(locate_server(transport, fake.api_root()));
  EXPECT_EQ(server.requests("/api/yggdrasil/"), 2u);
}

TEST_F(Locate, reports_statuses_sizes_and_bad_locations) {
  server.route("GET", "/missing", tk::HttpResponse::text(404, "no"));
  auto missing = locate_server(transport, server.url("/missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "could not reach the authentication server: the server answered 404");

  server.route("GET", "/huge", tk::HttpResponse::text(500, std::string(1'048'577, 'x')));
  auto huge = locate_server(transport, server.url("/huge"));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message(), "the authentication server answered oddly: the answer is too large");

  server.route("GET", "/binary", tk::HttpResponse::text(200, "\xff\xfe"));
  EXPECT_EQ(locate_server(transport, server.url("/binary")).error().message(),
            "the authentication server answered oddly: the answer is not text");
}

TEST(LocateTls, an_https_server_may_not_point_to_plain_http) {
  tk::TestAuthority authority;
  tk::HttpServer secure(authority);
  tk::HttpServer plain;
  tk::FakeYggdrasil fake(plain);
  secure.route("GET", "/", tk::HttpResponse::ok("{}").with_header("x-authlib-injector-api-location", fake.api_root()));
  auto transport = *tt::DefaultTransport::create({.ca_file = authority.ca_file()});

  auto refused = locate_server(transport, secure.base_url());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "the authentication server answered oddly: the API location leaves https for plain http");
  EXPECT_EQ(plain.requests("/api/yggdrasil/"), 0u);

  // Moving the other way, from http to https, is fine.
  plain.route("GET", "/up",
              tk::HttpResponse::ok("{}").with_header("x-authlib-injector-api-location", secure.url("/meta/")));
  secure.route("GET", "/meta/", tk::HttpResponse::ok(R"({"meta":{"serverName":"Secure"}})"));
  auto moved = locate_server(transport, plain.url("/up"));
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(moved->address, secure.url("/meta/"));
  EXPECT_FALSE(moved->is_insecure());
}

TEST(LittleSkin, is_the_built_in_preset) {
  Endpoints endpoints;
  EXPECT_EQ(little_skin(endpoints), (AuthServer{"https://littleskin.cn/api/yggdrasil/", "LittleSkin", {}, false}));
}

}  // namespace
}  // namespace tervane_core::accounts::yggdrasil
