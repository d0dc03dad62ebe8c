/*
 * Checks the lookup of protocol numbers against the built-in table and against small jars written
 * to a temporary folder, including which source wins when both know a version.
 */
#include "tervane_core/worlds/multiplayer/protocol.hpp"

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_testkit/temp_dir.hpp"

namespace tervane_core::worlds::multiplayer {
namespace {

namespace fs = std::filesystem;

class ProtocolTable : public ::testing::Test {
 protected:
  // The assertion inside leaves only this helper, not the test that called it.
  void jar(const std::string& version, const std::string& json) {
    fs::create_directories(versions / version);
    ASSERT_TRUE(tervane_archive::testing::write_zip(versions / version / (version + ".jar"), {{"version.json", json}}));
  }
  tervane_testkit::TempDir dir;
  // Built from dir, so it must be declared after it: members are initialised in order of
  // declaration.
  fs::path versions = dir.path() / "meta" / "versions";
};

TEST_F(ProtocolTable, knows_the_old_versions) {
  // Counts distinct names, not rows; a duplicate or an empty name in the table would show up here.
  EXPECT_EQ(OLD_PROTOCOL_VERSIONS.size(), 446u);
  struct Case {
    const char* version;
    std::uint32_t number;
    bool legacy;
  };
  for (const auto& c : {Case{"1.12.2-pre1", 339, false}, Case{"1.12.2-pre2", 339, false}, Case{"1.12.2", 340, false},
                        Case{"18w47a", 446, false}, Case{"13w41a", 0, false}, Case{"13w39b", 80, true},
                        Case{"1.6.4", 78, true}, Case{"2point0_purple", 92, true}, Case{"1.RV-Pre1", 108, false},
                        Case{"15w14a", 48, false}, Case{"b1.8-pre1-1", 15, true}}) {
    EXPECT_EQ(protocol_version(c.version, versions), (ProtocolVersion{c.number, c.legacy})) << c.version;
  }
}

TEST_F(ProtocolTable, reads_newer_versions_from_the_jar) {
  jar("18w47b", R"({"id": "18w47b", "protocolVersion": 447})");
  // The table has 1.13.2 as 404, so this number must be ignored.
  jar("1.13.2", R"({"protocolVersion": 9999})");
  jar("string", R"({"protocolVersion": "447"})");
  jar("negative", R"({"protocolVersion": -1})");
  jar("fraction", R"({"protocolVersion": 1.5})");
  // The trailing space makes this a different name, which the table does not know.
  jar("1.12.2 ", R"({"protocolVersion": 7})");
  EXPECT_EQ(protocol_version("18w47b", versions), (ProtocolVersion{447, false}));
  EXPECT_EQ(protocol_version("1.13.2", versions), (ProtocolVersion{404, false}));
  EXPECT_EQ(protocol_version("1.12.2 ", versions), (ProtocolVersion{7, false}));
  // These cover a wrong type or range, no jar, wrong case, and a name that would leave the folder.
  for (const char* none : {"string", "negative", "fraction", "missing", "1.12.2-PRE1", "../x"}) {
    EXPECT_EQ(protocol_version(none, versions), std::nullopt) << none;
  }
}

}  // namespace
}  // namespace tervane_core::worlds::multiplayer
