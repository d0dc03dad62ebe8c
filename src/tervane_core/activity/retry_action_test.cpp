/*
 * Pins down the JSON that stored retry records use. The first test compares exact text in both
 * directions, the second reads records with keys moved, missing or added, and the third lists
 * texts that must fail to read. A change to a key, a tag or the order of fields shows up here
 * before it makes stored records unreadable.
 */
#include "tervane_core/activity/retry_action.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tervane_core::activity {
namespace {

using instances::Loader;
using settings::JavaSource;

// Nothing forces a new alternative into this table, so add a case along with it.
TEST(RetryAction, every_variant_writes_its_tag_first_and_reads_back) {
  struct Case {
    RetryAction action;
    std::string json;
  };
  // Fourteen cases cover the twelve alternatives: InstallModpack appears with and without a
  // version because the key is left out when empty, and InstallJava appears with all fields set
  // and with its initial values.
  const std::vector<Case> cases = {
      {{RetryAction::InstallInstance{"a"}}, R"({"action":"install_instance","instance":"a"})"},
      {{RetryAction::RepairInstance{"a"}}, R"({"action":"repair_instance","instance":"a"})"},
      {{RetryAction::ChangeRuntime{"a", "1.21.1", Loader::NeoForge, std::nullopt}},
       R"({"action":"change_runtime","instance":"a","game_version":"1.21.1","loader":"neo_forge","loader_version":null})"},
      {{RetryAction::InstallContent{"a", ProjectKind::ResourcePack, "modrinth", "p", std::nullopt}},
       R"({"action":"install_content","instance":"a","kind":"resource_pack","source":"modrinth","project":"p","version":null})"},
      {{RetryAction::SwitchContent{"a", ProjectKind::Mod, "x.jar", "curseforge", "p", "v2"}},
       R"({"action":"switch_content","instance":"a","kind":"mod","file_name":"x.jar","source":"curseforge","project":"p","version_id":"v2"})"},
      {{RetryAction::CopyInstance{"a", "Copy of A", true}},
       R"({"action":"copy_instance","source":"a","name":"Copy of A","include_worlds":true})"},
      {{RetryAction::InstallModpack{"modrinth", "pack", std::nullopt}},
       R"({"action":"install_modpack","source":"modrinth","project":"pack"})"},
      {{RetryAction::InstallModpack{"modrinth", "pack", "v1"}},
       R"({"action":"install_modpack","source":"modrinth","project":"pack","version":"v1"})"},
      {{RetryAction::BackupInstance{"a", "/b/a.zip"}},
       R"({"action":"backup_instance","instance":"a","path":"/b/a.zip"})"},
      {{RetryAction::RestoreBackup{"/b/a.zip"}}, R"({"action":"restore_backup","path":"/b/a.zip"})"},
      {{RetryAction::InstallJava{21, JavaSource::OracleGraalVm, JavaBuild::Intel}},
       R"({"action":"install_java","major":21,"source":"oracle_graal_vm","build":"intel"})"},
      {{RetryAction::InstallJava{}}, R"({"action":"install_java","major":null,"source":"mojang","build":"any"})"},
      {{RetryAction::SaveVersion{"modrinth", "p", "v", "/d/x.jar"}},
       R"({"action":"save_version","source":"modrinth","project":"p","version_id":"v","path":"/d/x.jar"})"},
      {{RetryAction::ImportPack{"/d/pack.mrpack"}}, R"({"action":"import_pack","path":"/d/pack.mrpack"})"},
  };
  for (const auto& c : cases) {
    auto written = tervane_json::write_compact(c.action);
    ASSERT_TRUE(written.has_value());
    // The comparison is on text, so the order of keys and the choice between null and a missing
    // key both count.
    EXPECT_EQ(*written, c.json);
    // Reading starts from the expected text rather than from what was just written, so a mistake
    // shared by writer and reader cannot hide.
    auto read = tervane_json::read<RetryAction>(c.json);
    // The streamed message is evaluated only when the assertion fails, which is when there is an
    // error to ask for.
    ASSERT_TRUE(read.has_value()) << c.json << ": " << read.error().message();
    EXPECT_EQ(*read, c.action) << c.json;
  }
}

TEST(RetryAction, reads_the_forms_older_and_hand_edited_lines_hold) {
  // The tag stands after the field it governs, so the reader has to find it before it can
  // interpret the path.
  auto restore = tervane_json::read<RetryAction>(R"({"path": "/b.zip", "action": "restore_backup"})");
  ASSERT_TRUE(restore.has_value());
  EXPECT_EQ(*restore, RetryAction{RetryAction::RestoreBackup{"/b.zip"}});

  auto java = tervane_json::read<RetryAction>(R"({"action": "install_java", "major": 17})");
  ASSERT_TRUE(java.has_value());
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(*java, (RetryAction{RetryAction::InstallJava{17, JavaSource::Mojang, JavaBuild::Any}}));

  // The version key is missing altogether, which reads the same as null.
  auto content = tervane_json::read<RetryAction>(
      R"({"action":"install_content","instance":"a","kind":"mod","source":"s","project":"p"})");
  ASSERT_TRUE(content.has_value());
  EXPECT_FALSE(std::get<RetryAction::InstallContent>(content->value).version.has_value());

  // CopyInstance has no "instance" field. The extra key is ignored on reading and gone when the
  // record is written back.
  auto copy = tervane_json::read<RetryAction>(
      R"({"action":"copy_instance","source":"a","name":"b","include_worlds":false,"instance":"x"})");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*tervane_json::write_compact(*copy),
            R"({"action":"copy_instance","source":"a","name":"b","include_worlds":false})");
}

TEST(RetryAction, refuses_what_it_cannot_run_again) {
  // The uncommented entries hold near misses of enum names: "mods" for "mod", "neoforge" for
  // "neo_forge", and "arm", which is not a build name. They must fail rather than fall back on an
  // initial value. The last entry is an array where an object is required.
  for (const char* text : {
           R"({"action":"copy_instance","source":"a","name":"b"})",   // required flag missing
           R"({"action":"Restore_Backup","path":"/b.zip"})",          // letter case
           R"({"action":"restore_backups","path":"/b.zip"})",         // misspelt
           R"({"path":"/b.zip"})",                                    // no action
           R"({"action":"restore_backup","path":"/a","path":"/b"})",  // repeated key
           R"({"action":"install_content","instance":"a","kind":"mods","source":"s","project":"p"})",
           R"({"action":"change_runtime","instance":"a","game_version":"1","loader":"neoforge"})",
           R"({"action":"install_java","build":"arm"})",
           R"(["restore_backup","/b.zip"])",
       }) {
    EXPECT_FALSE(tervane_json::read<RetryAction>(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace tervane_core::activity
