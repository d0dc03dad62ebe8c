/*
 * Checks the Mojang client from both ends: the parsing, error and picture functions are called
 * directly, while the request tests run against a local HTTP server. The fixture points both hosts
 * of the client at that server, so a test sets up a route, makes a call and then inspects the
 * result or the request the server recorded. Errors are mostly compared as whole values, which
 * covers kind, text and number together.
 */
#include "tervane_core/appearance/skin/mojang.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_image/jpeg.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::appearance::skin {
namespace {

using tervane_testkit::HttpResponse;
using tervane_transfer::HttpMethod;

// Lets reply bytes be compared with string literals, with readable output when they differ.
std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The member order matters: client_ takes its addresses from server_ and keeps a reference to
// transport_, so both must be built before it and destroyed after it. The client has no cache, so
// each texture call reaches the server.
class MojangClientTest : public ::testing::Test {
 protected:
  MojangClientTest()
      : transport_(*tervane_transfer::DefaultTransport::create()),
        client_(transport_, {server_.base_url(), server_.base_url()}) {}

  tervane_testkit::HttpServer server_;
  tervane_transfer::DefaultTransport transport_;
  MojangClient client_;
};

TEST(MojangProfile, reads_profiles_and_finds_the_active_entries) {
  // An unknown key such as "extra" is ignored, and the missing lists read as empty.
  auto bare = parse_profile(R"({"id":"abc","name":"Steve","extra":1})");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->skins.empty());
  EXPECT_EQ(bare->active_skin(), nullptr);
  // Two skins are active, so the checks below show that the first one wins and that an inactive
  // one before it is skipped.
  auto full = parse_profile(R"({"id":"abc","name":"Steve","skins":[
      {"id":"1","url":"u1","state":"INACTIVE","variant":"SLIM"},
      {"id":"2","url":"u2","state":"ACTIVE","variant":"CLASSIC"},
      {"id":"3","url":"u3","state":"ACTIVE","variant":"SLIM"}],
      "capes":[{"id":"c","url":"cu","state":"ACTIVE","alias":"Migrator"}]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->active_skin()->id, "2");
  EXPECT_EQ(full->active_skin()->variant, SkinModel::Wide);
  EXPECT_EQ(full->active_cape()->alias, "Migrator");
  // The lower-case "slim" is refused although the skin is otherwise complete.
  EXPECT_EQ(parse_profile(R"({"id":"a","name":"b","skins":[{"id":"1","url":"u","state":"ACTIVE","variant":"slim"}]})")
                .error(),
            "unknown skin variant");
  // Only a part of the JSON reader's text is compared, so its exact wording may change.
  EXPECT_NE(parse_profile(R"({"id":"a"})").error().find("name"), std::string::npos);
  EXPECT_NE(parse_profile(R"({"id":"a","id":"b","name":"c"})").error().find("duplicate"), std::string::npos);
}

TEST(MojangErrors, texts_and_retry_delays) {
  EXPECT_EQ(AppearanceError::refused(503).message(), "appearance request refused: HTTP 503");
  // Zero is raised to one second and 999999 is cut to a day, although the error itself keeps the
  // number it was given.
  EXPECT_EQ(AppearanceError::retry_after(0).retry_delay(), std::chrono::seconds(1));
  EXPECT_EQ(AppearanceError::retry_after(999'999).retry_delay(), std::chrono::seconds(86'400));
  EXPECT_EQ(AppearanceError::invalid_token().retry_delay(), std::chrono::seconds(60));
  EXPECT_EQ(AppearanceError::no_profile().retry_delay(), std::chrono::seconds(10));
  // 500 is the lowest status that counts as transient, and 403 lies outside the range.
  EXPECT_TRUE(AppearanceError::refused(500).transient());
  EXPECT_FALSE(AppearanceError::refused(403).transient());
  // Wrapping in a ServiceError must keep the text that the user sees.
  EXPECT_EQ(ServiceError(AppearanceError::cape_not_owned()).message(), "the profile does not own that cape");
}

TEST(MojangRateLimit, reads_seconds_and_dates_from_retry_after) {
  // A fixed clock makes the date cases exact. 07:29:30 GMT is 90 seconds ahead, and 08:29:30 +0100
  // is the same moment. 07:00:00 is 1680 seconds in the past and gives the minimum of 1.
  const auto now = std::chrono::system_clock::from_time_t(1'445'412'480);  // Wed, 21 Oct 2015 07:28:00 GMT
  const struct {
    std::optional<std::string> header;
    AppearanceError expected;
  } cases[] = {
      {std::nullopt, AppearanceError::rate_limited()},
      {"0", AppearanceError::retry_after(1)},
      {"999999", AppearanceError::retry_after(86'400)},
      {" +30 ", AppearanceError::retry_after(30)},
      {"Wed, 21 Oct 2015 07:29:30 GMT", AppearanceError::retry_after(90)},
      {"21 Oct 2015 08:29:30 +0100", AppearanceError::retry_after(90)},
      {"Wed, 21 Oct 2015 07:00:00 GMT", AppearanceError::retry_after(1)},
      {"later", AppearanceError::rate_limited()},
      {"+", AppearanceError::rate_limited()},
      {"", AppearanceError::rate_limited()},
  };
  for (const auto& c : cases) {
    tervane_transfer::Reply response;
    response.status = 429;
    // The case without a value adds no header at all, which differs from the case with an empty
    // header; both end in the plain error.
    if (c.header) response.headers.emplace_back("retry-after", *c.header);
    EXPECT_EQ(rate_limited(response, now), c.expected) << c.header.value_or("(none)");
  }
}

TEST_F(MojangClientTest, sends_the_token_and_maps_statuses) {
  // The empty suffix must lead to the bare profile path, with no slash added.
  server_.route("GET", "/minecraft/profile", HttpResponse::ok(R"({"id":"a","name":"b"})", "application/json"));
  auto body = client_.send(HttpMethod::Get, "", "secret-token", std::nullopt);
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(text_of(*body), R"({"id":"a","name":"b"})");
  const auto request = server_.received("/minecraft/profile").at(0);
  EXPECT_EQ(request.header("authorization"), "Bearer secret-token");
  EXPECT_EQ(request.header("accept"), "application/json");
  // No body was given, so no content type may be announced.
  EXPECT_FALSE(request.header("content-type"));

  // The two 400 rows differ only in the suffix, which decides whether the picture is blamed. The
  // 429 row sends no retry-after header and so expects the plain rate limit error.
  const struct {
    std::string suffix;
    int status;
    AppearanceError expected;
  } cases[] = {
      {"/skins", 400, AppearanceError::invalid_skin("server rejected the picture")},
      {"/capes/active", 400, AppearanceError::refused(400)},
      {"/skins", 401, AppearanceError::invalid_token()},
      {"/skins", 403, AppearanceError::refused(403)},
      {"/skins", 404, AppearanceError::no_profile()},
      {"/skins", 429, AppearanceError::rate_limited()},
      {"/skins", 503, AppearanceError::refused(503)},
  };
  for (const auto& c : cases) {
    // The star stands for any method, and each pass sets the answer before the call is made.
    server_.route("*", "/minecraft/profile" + c.suffix, HttpResponse::text(c.status, "no"));
    auto refused = client_.send(HttpMethod::Post, c.suffix, "t", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), c.expected) << c.suffix << " " << c.status;
  }
}

TEST_F(MojangClientTest, reply_bodies_are_capped_at_one_mebibyte) {
  // Exactly 1048576 bytes must still pass, and one more must fail. The body is no JSON, which does
  // not matter because send does not parse it.
  server_.route("GET", "/minecraft/profile", HttpResponse::ok(std::string(profile_reply_limit, 'x')));
  EXPECT_TRUE(client_.send(HttpMethod::Get, "", "t", std::nullopt));
  server_.route("GET", "/minecraft/profile", HttpResponse::ok(std::string(profile_reply_limit + 1, 'x')));
  EXPECT_EQ(client_.send(HttpMethod::Get, "", "t", std::nullopt).error(),
            AppearanceError::unexpected("response exceeds size limit"));
  // A body that breaks off within the cap is a failed request.
  server_.route("GET", "/minecraft/profile", HttpResponse::ok(std::string(100, 'x')));
  server_.inject("/minecraft/profile", tervane_testkit::When::always(), tervane_testkit::Fault::reset_after(10));
  // Only the kind is compared, because the text comes from the transfer layer.
  EXPECT_EQ(client_.send(HttpMethod::Get, "", "t", std::nullopt).error().kind(), AppearanceError::Kind::Request);
}

// Uses the default endpoints, yet needs no network, because texture_url only works on the text of
// the address.
TEST(MojangTextures, only_pictures_of_the_texture_host_are_trusted) {
  auto transport = *tervane_transfer::DefaultTransport::create();
  const MojangClient client(transport, MojangHosts::of(Endpoints{}));
  // The http address passes and comes back as https, the scheme of the configured host.
  EXPECT_EQ(*client.texture_url("http://textures.minecraft.net/texture/abc"),
            "https://textures.minecraft.net/texture/abc");
  // Host case and the default port are evened out before the comparison, so neither appears in the
  // result.
  EXPECT_EQ(*client.texture_url("https://TEXTURES.minecraft.net:443/texture/abc"),
            "https://textures.minecraft.net/texture/abc");
  // Each address departs from the accepted form in one place: port, user, query, fragment, path,
  // host or scheme.
  for (const std::string refused : {
           "https://textures.minecraft.net:8443/texture/abc",
           "https://user@textures.minecraft.net/texture/abc",
           "https://textures.minecraft.net/texture/abc?x=1",
           "https://textures.minecraft.net/texture/abc#top",
           "https://textures.minecraft.net/textures/abc",
           "https://evil.example/texture/abc",
           "ftp://textures.minecraft.net/texture/abc",
       }) {
    EXPECT_EQ(client.texture_url(refused).error(), AppearanceError::unexpected("untrusted Mojang texture address"))
        << refused;
  }
  // This one already fails to split into parts, so only the kind is checked and not the text.
  EXPECT_EQ(client.texture_url("not a url").error().kind(), AppearanceError::Kind::Unexpected);
}

TEST_F(MojangClientTest, downloads_textures_and_refuses_other_statuses) {
  // A legacy-sized picture shows the difference between the two calls below: texture returns the
  // served bytes unchanged, while skin_png returns a picture 64 pixels high.
  const auto png = testing::png(testing::filled(64, 32, {1, 2, 3, 255}));
  server_.serve("/texture/abc", std::string(png.begin(), png.end()));
  EXPECT_EQ(*client_.texture(server_.url("/texture/abc")), png);
  server_.route("GET", "/texture/empty", HttpResponse::text(204, ""));
  // 204 is a success status, but without a picture it counts as refused.
  EXPECT_EQ(client_.texture(server_.url("/texture/empty")).error(), AppearanceError::refused(204));
  const auto skin = client_.skin_png({"1", server_.url("/texture/abc"), "ACTIVE", SkinModel::Wide});
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin_pixels(*skin)->height, 64u);
}

TEST(MojangPictures, normalizes_skins_to_a_fresh_64_square_png) {
  const auto legacy = *normalize_png(testing::png(testing::patterned(64, 32)));
  EXPECT_EQ(skin_pixels(legacy)->height, 64u);
  // A valid PNG of twice the size is refused, not scaled down.
  EXPECT_EQ(normalize_png(testing::png(testing::filled(128, 128))).error(),
            AppearanceError::invalid_skin("Mojang skins must be 64×64 or legacy 64×32"));
  // The JPEG has the right size, 64 × 64 pixels of three bytes each, so that its format is the
  // only ground for refusal.
  tervane_image::RgbPicture rgb{64, 64, std::vector<std::uint8_t>(64 * 64 * 3, 9)};
  EXPECT_EQ(normalize_png(*tervane_image::encode_jpeg(rgb, 90)).error(),
            AppearanceError::invalid_skin("skin must be a PNG"));
  // Two bytes are too short for the eight-byte PNG signature, and must give the same error instead
  // of a read past the end.
  EXPECT_EQ(normalize_png(std::vector<std::uint8_t>{137, 80}).error(),
            AppearanceError::invalid_skin("skin must be a PNG"));
}

// Follows each kind of change through to the request the server receives: method, path, content
// type and body.
TEST_F(MojangClientTest, changes_become_their_requests) {
  std::string upload_type, upload_body;
  // The handler copies what it receives into the two strings, so after each upload they hold the
  // latest request only.
  server_.route("POST", "/minecraft/profile/skins", [&](const tervane_testkit::HttpRequest& request) {
    upload_type = request.header("content-type").value_or("");
    upload_body = request.body;
    return HttpResponse::ok(R"({"id":"a","name":"b","skins":[]})", "application/json");
  });
  auto uploaded = client_.change_validated("t", SkinUpload{testing::png(testing::patterned(64, 32)), SkinModel::Slim});
  ASSERT_TRUE(uploaded) << uploaded.error().message();
  EXPECT_TRUE(std::holds_alternative<MojangProfile>(*uploaded));
  // rfind with position 0 looks at the start alone, so this is a prefix test.
  ASSERT_EQ(upload_type.rfind("multipart/form-data; boundary=tervane-", 0), 0u);
  const std::string boundary = upload_type.substr(upload_type.find('=') + 1);
  // "tervane-" has 8 characters and the random part 32, which makes 40.
  EXPECT_EQ(boundary.size(), 40u);
  // The expected form is written out in full, since a single wrong line break would make the body
  // unreadable to a form parser.
  const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\nslim\r\n--" +
                           boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\n"
                           "Content-Type: image/png\r\n\r\n";
  ASSERT_EQ(upload_body.rfind(head, 0), 0u);
  const std::string tail = "\r\n--" + boundary + "--\r\n";
  ASSERT_TRUE(upload_body.ends_with(tail));
  // What lies between head and tail is the picture as sent. The input was 64×32, so a height of 64
  // proves that it was normalized before the upload.
  const std::string png = upload_body.substr(head.size(), upload_body.size() - head.size() - tail.size());
  EXPECT_EQ(skin_pixels(std::vector<std::uint8_t>(png.begin(), png.end()))->height, 64u);

  // A second upload draws another boundary; a JPEG is refused before anything is sent.
  ASSERT_TRUE(client_.change_validated("t", SkinUpload{testing::png(testing::filled(64, 64)), SkinModel::Wide}));
  // upload_type now holds the second request, so the first boundary must be gone from it.
  EXPECT_EQ(upload_type.find(boundary), std::string::npos);
  EXPECT_NE(upload_body.find("classic"), std::string::npos);
  EXPECT_EQ(client_.change_validated("t", SkinUpload{{1, 2, 3}, SkinModel::Wide}).error(),
            AppearanceError::invalid_skin("skin must be a PNG"));
  // Still two requests after three calls, which shows that the refused picture never left the
  // client.
  EXPECT_EQ(server_.requests("/minecraft/profile/skins"), 2u);

  // None of these three answers is a profile, so the changes below succeed without one.
  server_.route("PUT", "/minecraft/profile/capes/active", HttpResponse::ok("not json"));
  server_.route("DELETE", "/minecraft/profile/capes/active", HttpResponse::ok(""));
  server_.route("DELETE", "/minecraft/profile/skins/active", HttpResponse::ok(""));
  EXPECT_TRUE(std::holds_alternative<Accepted>(*client_.change_validated("t", CapeChange{"cape-1"})));
  const auto shown = server_.received("/minecraft/profile/capes/active").at(0);
  EXPECT_EQ(shown.body, R"({"capeId":"cape-1"})");
  EXPECT_EQ(shown.header("content-type"), "application/json");
  ASSERT_TRUE(client_.change_validated("t", CapeChange{}));
  // The server records by path and not by method, so the DELETE that hides the cape comes second,
  // after the PUT that showed it.
  const auto hidden = server_.received("/minecraft/profile/capes/active").at(1);
  EXPECT_EQ(hidden.method, "DELETE");
  EXPECT_TRUE(hidden.body.empty());
  EXPECT_FALSE(hidden.header("content-type"));
  ASSERT_TRUE(client_.change_validated("t", ResetSkin{}));
  EXPECT_EQ(server_.requests("/minecraft/profile/skins/active"), 1u);
}

TEST_F(MojangClientTest, a_stalled_profile_service_ends_at_the_request_limit) {
  server_.route("GET", "/minecraft/profile", HttpResponse::ok(R"({"id":"a","name":"b"})", "application/json"));
  server_.inject("/minecraft/profile", tervane_testkit::When::always(), tervane_testkit::Fault::stall_before_headers());
  // A second client on the same transport, with a limit of 300 milliseconds in place of the
  // default 30 seconds.
  const MojangClient hasty(transport_, {server_.base_url(), server_.base_url()}, nullptr, std::chrono::milliseconds(300));
  const auto started = std::chrono::steady_clock::now();
  auto body = hasty.send(HttpMethod::Get, "", "secret-token", std::nullopt);
  ASSERT_FALSE(body);
  EXPECT_EQ(body.error(), AppearanceError::request("the server did not answer in time"));
  // Five seconds leaves room for a slow machine but is far below the default limit, so passing
  // shows that the client's own limit was applied.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

}  // namespace
}  // namespace tervane_core::appearance::skin
