// The content tab's state: which rows a filter and a search keep, where pending downloads are
// listed, what the selection and the bulk keys send, and how the version switch dialog chooses,
// asks for changelogs and ends.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/content/version_switch.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail {
namespace content_tab_test {
namespace {

using tervane_core::content::Version;
using tervane_core::content::installed::ContentEntry;
using tervane_core::content::installed::sources::ContentSource;

// Builds an installed file whose ids derive from its name without ".disabled": "iris.jar.disabled"
// gets project "p-iris.jar" and, with `update`, the update id "v2-iris.jar". A source is attached
// only when a title or an author is given, so a bare file name makes an entry of unknown origin.
ContentEntry entry(const std::string& file, const std::string& title = {}, bool update = false,
                   std::optional<std::string> author = {}) {
  ContentEntry out;
  out.item.file_name = file;
  out.item.name = std::string(content::bare_name(file));
  out.item.enabled = !file.ends_with(".disabled");
  if (!title.empty() || author) {
    out.source = ContentSource{.source = "modrinth", .project_id = "p-" + out.item.name, .slug = out.item.name,
                               .title = title, .version_id = "v1", .version_number = "1.0", .author = author};
  }
  if (update) {
    out.update = Version{};
    out.update->id = "v2-" + out.item.name;
  }
  return out;
}

// Keeps the order of the shown rows, so comparing the result checks the sorting as well as the
// choice of rows.
std::vector<std::string> names(const std::vector<const ContentEntry*>& shown) {
  std::vector<std::string> out;
  for (const auto* e : shown) out.push_back(e->item.file_name);
  return out;
}

TEST(ContentModel, FilterAndSearchKeepListOrder) {
  // Each row covers a different mix: an update with an author, a title alone, a disabled file
  // without a source, a disabled file with an update, and a source whose title is empty. The last
  // one has a source, so the unknown filter leaves it out.
  const std::vector<ContentEntry> list = {
      entry("sodium.jar", "Sodium", true, "jellysquid"), entry("lithium.jar", "Lithium", false),
      entry("old.jar.disabled"), entry("iris.jar.disabled", "Iris Shaders", true),
      entry("blank.jar", "", false, "someone")};
  struct Case {
    const char* search;
    std::uint8_t filter;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"", content::filter::all, {"sodium.jar", "lithium.jar", "old.jar.disabled", "iris.jar.disabled", "blank.jar"}},
      {"   ", content::filter::has_update, {"sodium.jar", "iris.jar.disabled"}},
      {"IRIS", content::filter::has_update, {"iris.jar.disabled"}},
      {"jelly", content::filter::all, {"sodium.jar"}},  // by author
      {".disabled", content::filter::all, {"old.jar.disabled", "iris.jar.disabled"}},
      {"", content::filter::disabled, {"old.jar.disabled", "iris.jar.disabled"}},
      {"", content::filter::unknown, {"old.jar.disabled"}},
      {"blank", content::filter::all, {"blank.jar"}},  // an empty title searches the file name
      {"nothing", content::filter::all, {}},
  };
  // The filter is a `std::uint8_t`, which a stream would print as a character, hence the `int` in
  // the failure text.
  for (const Case& c : cases) {
    EXPECT_EQ(names(content::visible(list, c.search, c.filter)), c.kept) << '"' << c.search << "\" " << int(c.filter);
  }
  // Update-all counts every update, whatever is shown.
  const auto items = content::update_items(list);
  // Sodium and Iris have updates. Iris is disabled and still counts, and its item keeps the
  // ".disabled" file name although the project id does not contain it.
  ASSERT_EQ(items.size(), 2U);
  EXPECT_EQ(items[1], (ContentUpdateItem{.file = "iris.jar.disabled", .source = "modrinth", .project = "p-iris.jar",
                                         .version = "v2-iris.jar"}));
}

TEST(ContentModel, PendingDownloadsBelongByFolder) {
  struct Case {
    const char* path;
    std::vector<std::uint8_t> kinds;
  };
  // Kind 1 takes whatever the other two do not claim. The match needs the folder with its slash
  // and in the same case: "shaderpacks" alone and "Resourcepacks/d.zip" both end up in kind 1.
  const std::vector<Case> cases = {
      {"mods/a.jar", {1}},         {"resourcepacks/b.zip", {2}}, {"shaderpacks/c.zip", {3}},
      {"config/c.txt", {1}},       {"", {1}},                    {"shaderpacks", {1}},
      {"Resourcepacks/d.zip", {1}}, {"datapacks/e.zip", {1}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> found;
    // Asks for all three kinds instead of stopping at the first match, so a download listed twice
    // or nowhere fails too.
    for (std::uint8_t kind = 1; kind <= 3; ++kind) {
      if (content::belongs({.title = {}, .file_name = "f", .path = c.path, .sha1 = {}, .size = 0, .page = {}}, kind)) {
        found.push_back(kind);
      }
    }
    EXPECT_EQ(found, c.kinds) << c.path;
  }
}

TEST(ContentModel, EarlyRowsKeepWhatWasKnownOfUnchangedFiles) {
  ContentEntry known = entry("sodium.jar", "Sodium", true);
  known.sha1 = "aa";
  known.item.size = 10;
  ContentEntry same = entry("sodium.jar");
  same.item.size = 10;
  ContentEntry grown = entry("sodium.jar");
  grown.item.size = 11;
  ContentEntry other_hash = same;
  other_hash.sha1 = "bb";
  // Three new rows meet one known file of 10 bytes with hash "aa". The first has the same name and
  // size and no hash yet, so it takes over source and hash. The second has 11 bytes and the third
  // has hash "bb", so neither inherits anything.
  const auto kept = content::known_so_far({same, grown, other_hash}, {known});
  EXPECT_EQ(kept[0].source, known.source);
  EXPECT_EQ(kept[0].sha1, "aa");
  EXPECT_FALSE(kept[1].source);
  EXPECT_FALSE(kept[2].source);
}

// Runs a real page whose intents are recorded instead of carried out. A test plays the other side
// itself by handing the page versions, changelogs and outcomes.
class ContentPage : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // The posted toasts are shared across tests, so leftovers from an earlier one are taken out
    // first.
    toast::posted().take_all();
    tervane_core::game_page::PageRecord record;
    record.record.id = "pack";
    // Game version and loader decide which versions fit: `version()` below always says "fabric"
    // and changes only the game version.
    record.record.game_version = "1.20.1";
    record.record.loader = tervane_core::instances::Loader::Fabric;
    page_.loaded(record);
  }

  // Copies of the recorded intents of one type, in sending order. The record grows through the
  // whole test, so counts include earlier steps unless `sent_` is cleared.
  template <class I>
  std::vector<I> sent() const {
    std::vector<I> out;
    for (const auto& intent : sent_) {
      if (const auto* found = std::get_if<I>(&intent)) out.push_back(*found);
    }
    return out;
  }

  // The id doubles as the version number. With `fitting` false the game version is 1.19.2, which
  // does not match the page's 1.20.1.
  static Version version(const std::string& id, const std::string& published, bool fitting = true,
                         const std::string& changelog = {}) {
    Version out;
    out.id = id;
    out.number = id;
    out.published = published;
    out.game_versions = {fitting ? "1.20.1" : "1.19.2"};
    out.loaders = {"fabric"};
    out.changelog = changelog;
    return out;
  }

  // Reports the end of a write. `cause` is the index of the intent that ended, and an empty
  // `failure` means it succeeded.
  void finish(std::size_t cause, std::optional<std::string> failure) {
    page_.operated(Operated{.message = "m", .reload = {}, .failure = std::move(failure), .cause = cause});
  }

  // Declared before `page_`, whose callback writes into it, so it is built first and destroyed
  // last.
  std::vector<InstanceIntent> sent_;
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(ContentPage, BulkKeysSendOneSortedIntentAndRespectBusy) {
  // Selected in reverse order on purpose: the intent must list alpha before zeta.
  page_.toggle_selected("zeta.jar");
  page_.toggle_selected("alpha.jar");
  page_.set_selected_enabled(false, nullptr);
  const auto toggled = sent<intent::SetContentEnabled>();
  ASSERT_EQ(toggled.size(), 1U);
  EXPECT_EQ(toggled[0].files, (std::vector<std::string>{"alpha.jar", "zeta.jar"}));
  EXPECT_FALSE(toggled[0].enable);
  EXPECT_EQ(toggled[0].kind, 1);
  EXPECT_TRUE(page_.selection().empty());
  // Busy: no delete dialog, no update-all dialog; the selection still toggles.
  EXPECT_TRUE(page_.busy());
  EXPECT_FALSE(page_.may_confirm_delete({"a.jar"}));
  EXPECT_FALSE(page_.may_confirm_update_all({ContentUpdateItem{}}));
  page_.toggle_selected("a.jar");
  EXPECT_EQ(page_.selection().size(), 1U);
  // The outcome of the write ends the busy state. After it, update-all is still refused for an
  // empty list, while the delete dialog is allowed again.
  finish(intent_index<intent::SetContentEnabled>, std::nullopt);
  EXPECT_FALSE(page_.may_confirm_update_all({}));
  EXPECT_TRUE(page_.may_confirm_delete({"a.jar"}));
  // A confirmed single delete empties the whole selection; another kind does too.
  page_.toggle_selected("b.jar");
  // Both a.jar and b.jar are selected here, but only a.jar is sent for deletion.
  page_.delete_content({"a.jar"}, nullptr);
  EXPECT_TRUE(page_.selection().empty());
  EXPECT_EQ(sent<intent::DeleteContent>().at(0).files, std::vector<std::string>{"a.jar"});
  page_.toggle_selected("c.jar");
  // Asking for 7 ends at 2, so a number that is too high is not kept as it is.
  page_.choose_content_kind(7, nullptr);
  EXPECT_EQ(page_.content_kind(), 2U);
  EXPECT_TRUE(page_.selection().empty());
}

TEST_F(ContentPage, SwitchDialogPreselectsAndAsksEachChangelogOnce) {
  const std::vector<Version> list = {version("3.0", "2024-05-01T10:00:00Z"), version("2.0", "2024-01-01", true, "notes"),
                                     version("1.0", "2023-01-01")};
  struct Case {
    const char* name;
    bool update;
    std::string installed;
    std::vector<Version> list;
    std::optional<std::string> selected;
  };
  // Every version is moved to 1.16.5, so none fits the page's 1.20.1.
  auto unfit = list;
  for (auto& v : unfit) v.game_versions = {"1.16.5"};
  // The rows go down the order of preference: the update, the installed version, the newest one
  // that fits, then none. Keep "nothing fits" last, because the check after the loop reads the
  // dialog that the final row leaves open.
  const std::vector<Case> cases = {
      {"the update", true, "1.0", list, "v2-sodium.jar"},
      {"the installed", false, "2.0", list, "2.0"},
      {"the newest fitting", false, "gone", list, "3.0"},
      {"nothing fits", false, "gone", unfit, std::nullopt},
  };
  for (const Case& c : cases) {
    ContentEntry row = entry("sodium.jar", "Sodium", c.update);
    row.source->version_id = c.installed;
    auto listed = c.list;
    // The listing has to contain the update's id for the dialog to select it. It is
    // "v2-sodium.jar", the id `entry` derives from the file name.
    if (c.update) listed.push_back(version("v2-sodium.jar", "2025-01-01"));
    ASSERT_TRUE(page_.open_switch(row, c.update, nullptr)) << c.name;
    // Intents pile up over the cases, so the last one belongs to the dialog just opened.
    EXPECT_EQ(sent<intent::LoadVersions>().back().project, "p-sodium.jar");
    // Another project's answer leaves it loading.
    EXPECT_FALSE(page_.versions_arrived("other", listed));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(page_.version_switch()->versions()));
    page_.versions_arrived("p-sodium.jar", listed);
    EXPECT_EQ(page_.version_switch()->selected(), c.selected) << c.name;
  }
  // "nothing fits": no commit target.
  EXPECT_EQ(page_.version_switch()->commit_target(), nullptr);

  ContentEntry row = entry("sodium.jar", "Sodium");
  row.source->version_id = "1.0";
  page_.open_switch(row, false, nullptr);
  // The answer's return value is the changelog request for the version selected in advance, or
  // nothing when none is needed.
  auto first = page_.versions_arrived("p-sodium.jar", list);
  ASSERT_TRUE(first);  // 1.0 carries no changelog
  EXPECT_EQ(first->version, "1.0");
  // From here the record holds only what the selections below send.
  sent_.clear();
  page_.select_switch_version("1.0", nullptr);  // asked already
  page_.select_switch_version("2.0", nullptr);  // carries its own
  page_.select_switch_version("3.0", nullptr);
  page_.select_switch_version("3.0", nullptr);
  const auto asked = sent<intent::LoadChangelog>();
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked[0].version, "3.0");
  // The text is stored in the version itself, so the selected version shows it. Loading versions
  // and changelogs does not make the page busy.
  page_.changelog_arrived("p-sodium.jar", "3.0", std::string("fixed"));
  EXPECT_EQ(page_.version_switch()->selected_version()->changelog, "fixed");
  EXPECT_FALSE(page_.busy());
}

TEST_F(ContentPage, OnlyTheSwitchOutcomeEndsTheDialog) {
  ContentEntry row = entry("sodium.jar", "Sodium");
  row.source->version_id = "1.0";
  page_.open_switch(row, false, nullptr);
  page_.versions_arrived("p-sodium.jar", std::vector<Version>{version("2.0", "2024"), version("1.0", "2023")});
  page_.select_switch_version("2.0", nullptr);

  // Another write in flight: the switch is dropped and the dialog is idle again.
  page_.send(intent::OpenExport{}, nullptr);
  page_.submit_switch(nullptr);
  EXPECT_TRUE(sent<intent::SwitchVersion>().empty());
  EXPECT_FALSE(page_.version_switch()->submitting());
  // A failure with another cause frees the page, but it neither closes the dialog nor leaves a
  // note in it. The submit that follows goes through.
  finish(intent_index<intent::AddPendingFiles>, "not one of the missing files");
  ASSERT_NE(page_.version_switch(), nullptr);
  EXPECT_FALSE(page_.version_switch()->note());

  page_.submit_switch(nullptr);
  ASSERT_EQ(sent<intent::SwitchVersion>().size(), 1U);
  EXPECT_EQ(sent<intent::SwitchVersion>()[0].version, "2.0");
  EXPECT_TRUE(page_.version_switch()->submitting());
  // A failed switch keeps the dialog open with the failure as its note and lets the player submit
  // again. Only the success further down removes the dialog.
  finish(intent_index<intent::SwitchVersion>, "disk full");
  ASSERT_NE(page_.version_switch(), nullptr);
  EXPECT_EQ(page_.version_switch()->note(), "disk full");
  EXPECT_FALSE(page_.version_switch()->submitting());

  page_.submit_switch(nullptr);
  finish(intent_index<intent::SwitchVersion>, std::nullopt);
  EXPECT_EQ(page_.version_switch(), nullptr);
}

TEST(VersionSwitchRows, SearchIncompatibleAndDetails) {
  // The dialog is tested without a page. Its installed id is "old", which the third version below
  // uses.
  content::VersionSwitch dialog({.file = "a.jar", .source = "s", .project = "p", .title = "A", .installed = "old",
                                 .game_version = "1.20.1", .preferred = {}, .kind = 1,
                                 .loader = tervane_core::instances::Loader::Fabric});
  Version fit;
  fit.id = "new";
  fit.number = "1.2.0";
  fit.game_versions = {"1.20.1", "1.20.2", "1.20.3", "1.20.4", "1.20.5"};
  fit.loaders = {"Fabric", "quilt"};
  Version forge = fit;
  forge.id = "forge";
  forge.number = "1.2.0-forge";
  forge.loaders = {"forge"};
  // Copied from the forge version, so it does not fit the Fabric game either and is listed only
  // because it is installed.
  Version old = forge;
  old.id = "old";
  old.number = "0.9";
  dialog.versions_arrived("p", std::vector<Version>{forge, fit, old});
  auto ids = [&](std::string_view search) {
    std::vector<std::string> out;
    for (const auto& row : dialog.rows(search)) out.push_back(row.version->id);
    return out;
  };
  EXPECT_EQ(ids(""), (std::vector<std::string>{"new", "old"}));  // the installed one always
  // The search is trimmed, and being installed does not exempt a version from it: 0.9 does not
  // contain "1.2".
  EXPECT_EQ(ids(" 1.2 "), std::vector<std::string>{"new"});
  // Lifts the fit check but not the search, so the forge version joins in its list position and
  // 0.9 stays out.
  dialog.show_incompatible = true;
  EXPECT_EQ(ids("1.2"), (std::vector<std::string>{"forge", "new"}));
  // The forge version comes first in the list and is now visible, yet the latest is still the
  // first one that fits.
  EXPECT_EQ(dialog.latest(), "new");
  // Five game versions are set and the text stops after four. Loaders keep their spelling, so
  // "Fabric" is not lowercased.
  EXPECT_EQ(content::game_versions_text(fit), "1.20.1, 1.20.2, 1.20.3, 1.20.4");
  EXPECT_EQ(content::loaders_text(fit), "Fabric / quilt");
  // The date is the first ten characters of the timestamp. "2024-05" has only seven, so it gives
  // an empty text rather than part of a date.
  EXPECT_EQ(content::date_of("2024-05-01T10:00:00Z"), "2024-05-01");
  EXPECT_EQ(content::date_of("2024-05"), "");
}

}  // namespace
}  // namespace content_tab_test
}  // namespace tervane_ui::instance_detail
