/*
 * Checks the default data folder against made-up environments, one table per platform, so the
 * variables of the process running the tests play no part.
 */
#include "tervane_core/platform/data_folder.hpp"

#include <gtest/gtest.h>

namespace tervane_core::platform {
namespace {

TEST(PlatformDataFolder, FollowsTheHostsRule) {
  struct Case {
    Environment environment;
    std::optional<std::filesystem::path> expected;
  };
#if defined(__APPLE__)
  const Case cases[] = {
      {{{"HOME", "/Users/u"}}, "/Users/u/Library/Application Support/Tervanex"},
      {{{"HOME", ""}}, "Library/Application Support/Tervanex"},
      {{}, std::nullopt},
  };
#else
  // An absolute XDG_DATA_HOME is enough without HOME. An empty HOME still counts and gives a
  // relative path, while no variables at all give none.
  const Case cases[] = {
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/Tervanex"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}}, "/data/Tervanex"},
      // A relative or empty XDG_DATA_HOME is ignored.
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}}, "/home/u/.local/share/Tervanex"},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}}, "/home/u/.local/share/Tervanex"},
      {{{"XDG_DATA_HOME", "/data"}}, "/data/Tervanex"},
      {{{"HOME", ""}}, ".local/share/Tervanex"},
      {{}, std::nullopt},
  };
#endif
  // The streamed text names the expected folder, which tells the failing row.
  for (const auto& c : cases) {
    EXPECT_EQ(default_data_folder(c.environment), c.expected) << (c.expected ? c.expected->string() : "none");
  }
}

}  // namespace
}  // namespace tervane_core::platform
