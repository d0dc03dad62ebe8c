/*
 * Tests the texture cache through a MojangClient that talks to a local HTTP server, so a lookup
 * passes from the client to the cache and, on a miss, on to the server. Two kinds of time are
 * steered separately: memory lifetimes and retry times follow the hand-moved `now_`, while the age
 * of a disk copy is set through the file's write time. The server's request counts tell whether an
 * answer was stored or downloaded. The last two tests call `prune_disk` and `valid_png` directly.
 */
#include "tervane_core/appearance/skin/cache.hpp"

#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "tervane_core/appearance/skin/test_pictures.hpp"
#include "tervane_testkit/http_server.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/default_transport.hpp"

namespace tervane_core::appearance::skin {
namespace {

namespace fs = std::filesystem;
using tervane_testkit::Fault;
using tervane_testkit::HttpResponse;
using tervane_testkit::When;

std::string as_text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void set_age(const fs::path& file, std::chrono::seconds age) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - age);
}

class TextureCacheTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, which matters here: `cache_` needs `dir_`, and
  // `client_` needs `transport_`, `server_` and `cache_`. `skin_` is declared last but is ready by
  // the time the body serves it.
  TextureCacheTest()
      : transport_(*tervane_transfer::DefaultTransport::create()),
        cache_(dir_.path() / "cache" / "skin-textures", [this] { return now_; }),
        client_(transport_, {server_.base_url(), server_.base_url()}, &cache_) {
    server_.serve("/texture/skin", as_text(skin_));
  }

  // Takes whichever file the folder lists first, so it fits only tests that cache a single
  // texture; an empty folder gives an empty path.
  fs::path only_file() const {
    for (const auto& entry : fs::directory_iterator(cache_.dir())) return entry.path();
    return {};
  }

  tervane_testkit::TempDir dir_;
  tervane_testkit::HttpServer server_;
  tervane_transfer::DefaultTransport transport_;
  // The cache's clock reads this on each call, so adding to it ages memory entries without
  // waiting.
  TextureCache::Clock::time_point now_{};
  TextureCache cache_;
  MojangClient client_;
  std::vector<std::uint8_t> skin_ = testing::png(testing::filled(64, 64, {5, 5, 5, 255}));
};

TEST_F(TextureCacheTest, keeps_textures_an_hour_in_memory_and_a_day_on_disk) {
  const auto url = server_.url("/texture/skin");
  EXPECT_EQ(*client_.texture(url), skin_);
  const fs::path file = only_file();
  EXPECT_EQ(file.extension(), ".png");
  EXPECT_EQ(file.stem().string().size(), 64u);
  fs::remove(file);
  // One second short of the hour, and with the file gone only memory can answer without a second
  // request.
  now_ += std::chrono::seconds(3599);
  EXPECT_EQ(*client_.texture(url), skin_);  // memory, not the removed file
  EXPECT_EQ(server_.requests("/texture/skin"), 1u);

  // 3599 + 1 = 3600 s: an entry exactly an hour old has already expired. The new download also
  // puts the file back, which `set_age` needs below.
  now_ += std::chrono::seconds(1);
  EXPECT_EQ(*client_.texture(url), skin_);  // past the hour: downloaded again
  EXPECT_EQ(server_.requests("/texture/skin"), 2u);

  // Ten seconds under the day of 86,400 s, which leaves room for the real time the test takes.
  set_age(file, std::chrono::seconds(86'390));
  now_ += std::chrono::seconds(3600);
  EXPECT_EQ(*client_.texture(url), skin_);  // the disk copy
  EXPECT_EQ(server_.requests("/texture/skin"), 2u);

  set_age(file, std::chrono::seconds(86'402));
  now_ += std::chrono::seconds(3600);
  EXPECT_EQ(*client_.texture(url), skin_);  // too old on disk
  EXPECT_EQ(server_.requests("/texture/skin"), 3u);
}

TEST_F(TextureCacheTest, remembers_invalid_pictures_and_failures_until_their_retry_time) {
  // A well-formed PNG, but 32x32 is no skin or cape size, so the download succeeds and the picture
  // is refused.
  const auto small = testing::png(testing::filled(32, 32));
  server_.serve("/texture/small", as_text(small));
  const auto url = server_.url("/texture/small");
  EXPECT_EQ(client_.texture(url).error(), AppearanceError::invalid_skin("invalid texture PNG"));
  now_ += std::chrono::seconds(9);
  EXPECT_EQ(client_.texture(url).error(), AppearanceError::invalid_skin("invalid texture PNG"));
  EXPECT_EQ(server_.requests("/texture/small"), 1u);
  // 9 + 1 = 10 s after the failure its retry time is reached, and the server is asked again.
  now_ += std::chrono::seconds(1);
  (void)client_.texture(url);
  EXPECT_EQ(server_.requests("/texture/small"), 2u);

  server_.route("GET", "/texture/busy", HttpResponse::text(429, "slow down").with_header("Retry-After", "30"));
  EXPECT_EQ(client_.texture(server_.url("/texture/busy")).error(), AppearanceError::retry_after(30));
  // Still inside the 30 s; the remembered error repeats the original 30, not the second that
  // remains.
  now_ += std::chrono::seconds(29);
  EXPECT_EQ(client_.texture(server_.url("/texture/busy")).error(), AppearanceError::retry_after(30));
  EXPECT_EQ(server_.requests("/texture/busy"), 1u);
}

TEST_F(TextureCacheTest, one_download_serves_concurrent_requests) {
  tervane_testkit::Gate gate;
  server_.inject("/texture/skin", When::always(), Fault::hold_before_headers(gate));
  const auto url = server_.url("/texture/skin");
  auto first = std::async(std::launch::async, [&] { return client_.texture(url); });
  // The second call starts only when the first is held inside the server, so the texture cannot
  // have been cached yet.
  ASSERT_TRUE(gate.wait_for_waiting(1));
  auto second = std::async(std::launch::async, [&] { return client_.texture(url); });
  gate.open();
  EXPECT_EQ(*first.get(), skin_);
  EXPECT_EQ(*second.get(), skin_);
  EXPECT_EQ(server_.requests("/texture/skin"), 1u);
}

TEST_F(TextureCacheTest, a_folder_that_cannot_be_made_still_gives_the_texture) {
  // A plain file named "cache" makes it impossible to create "cache/skin-textures" below it.
  std::ofstream(dir_.path() / "cache") << "a file where the folder should be";
  EXPECT_EQ(*client_.texture(server_.url("/texture/skin")), skin_);
}

TEST(TextureCachePrune, keeps_128_newest_pictures_and_fresh_temporary_files) {
  tervane_testkit::TempDir dir;
  for (int i = 0; i < 129; ++i) {
    const auto file = dir.write(std::to_string(i) + ".png", "x");
    // Ages run from 1000 s for 0.png down to 872 s for 128.png, so the one file over the limit of
    // 128 is 0.png.
    set_age(file, std::chrono::seconds(1000 - i));
  }
  set_age(dir.write("old.1.tmp", "x"), std::chrono::seconds(3601));
  dir.write("new.2.tmp", "x");
  dir.write("notes.txt", "x");
  prune_disk(dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "0.png"));
  EXPECT_TRUE(fs::exists(dir.path() / "1.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "old.1.tmp"));
  EXPECT_TRUE(fs::exists(dir.path() / "new.2.tmp"));
  EXPECT_TRUE(fs::exists(dir.path() / "notes.txt"));
}

TEST(TextureCachePictures, only_png_skins_and_capes_are_valid) {
  EXPECT_TRUE(valid_png(testing::png(testing::filled(64, 64))));
  EXPECT_TRUE(valid_png(testing::png(testing::filled(64, 32))));
  EXPECT_FALSE(valid_png(testing::png(testing::filled(32, 32))));
  EXPECT_FALSE(valid_png(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}));
}

}  // namespace
}  // namespace tervane_core::appearance::skin
