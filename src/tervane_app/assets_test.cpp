/*
 * Checks how AppAssets answers from two sources, the UI's own and the toolkit's, and that the
 * standard pair delivers real SVG icons. Fake plays a source: a map from path to text that can be
 * switched to fail. The sources are shared pointers, so a test can still change a fake after
 * handing it over. A load has three outcomes: bytes, an empty optional for an unknown path, or an
 * error.
 */
#include "tervane_app/assets.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tervane_app::assets {
namespace {

using Paths = std::vector<std::string>;

class Fake final : public AssetSource {
 public:
  // The transparent std::less<> lets find take a string_view without building a string, and the
  // map's order makes a fake's list come out sorted.
  std::map<std::string, std::string, std::less<>> files;
  bool broken = false;

  std::expected<std::optional<Bytes>, std::string> load(std::string_view path) const override {
    if (broken) return std::unexpected("broken");
    auto found = files.find(path);
    if (found == files.end()) return std::optional<Bytes>();
    const auto* begin = reinterpret_cast<const std::byte*>(found->second.data());
    return std::optional<Bytes>(Bytes(begin, begin + found->second.size()));
  }
  std::expected<std::vector<std::string>, std::string> list(std::string_view prefix) const override {
    if (broken) return std::unexpected("broken");
    Paths paths;
    for (const auto& [path, _] : files) {
      if (path.starts_with(prefix)) paths.push_back(path);
    }
    return paths;
  }
};

std::string text_of(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

TEST(AppAssets, TheUisFilesComeFirstAndListsMergeOnce) {
  auto ui = std::make_shared<Fake>();
  auto toolkit = std::make_shared<Fake>();
  ui->files = {{"icons/lucide/play.svg", "ui"}, {"icons/b.svg", "ui-b"}};
  toolkit->files = {{"icons/lucide/play.svg", "toolkit"}, {"icons/a.svg", "toolkit-a"}, {"other/x", "x"}};
  AppAssets assets(ui, toolkit);

  EXPECT_EQ(text_of(**assets.load("icons/lucide/play.svg")), "ui");
  EXPECT_EQ(text_of(**assets.load("icons/a.svg")), "toolkit-a");
  auto missing = assets.load("icons/none.svg");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(*missing);  // nothing, not an error
  EXPECT_EQ(*assets.list("icons/"), (Paths{"icons/a.svg", "icons/b.svg", "icons/lucide/play.svg"}));
  EXPECT_EQ(*assets.list(""), (Paths{"icons/a.svg", "icons/b.svg", "icons/lucide/play.svg", "other/x"}));

  // b.svg is found in the UI's files, so the broken toolkit does not matter; a.svg has to go on to
  // the toolkit and gets its error. A list needs both sources, so it fails as a whole.
  toolkit->broken = true;
  EXPECT_EQ(text_of(**assets.load("icons/b.svg")), "ui-b");
  EXPECT_FALSE(assets.load("icons/a.svg"));
  EXPECT_FALSE(assets.list(""));
}

TEST(AppAssets, TheStandardSourcesServeTheEmbeddedIcons) {
  AppAssets assets = AppAssets::standard();
  auto icons = assets.list("icons/lucide/");
  ASSERT_TRUE(icons);
  ASSERT_FALSE(icons->empty());
  auto first = assets.load(icons->front());
  ASSERT_TRUE(first && *first);
  EXPECT_NE(text_of(**first).find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace tervane_app::assets
