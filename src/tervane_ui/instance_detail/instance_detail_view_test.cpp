// A game page's section state: what it asks its host for, what it keeps of the answers, and
// when it is busy.
#include "tervane_ui/instance_detail/instance_detail_view.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail {
namespace {

using tervane_core::game_page::PageRecord;

// Plays the host for one page of the game "pack": the page's callback stores each intent in sent_,
// and the tests hand answers back through loaded, saved, arrived and operated. Nothing is answered
// on its own, so a section stays loading and the page stays busy until a test says otherwise.
class PageState : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // The toast list is shared between tests, so it is emptied here; a toast left from an earlier
    // test would break the checks for an empty or single-entry list.
    toast::posted().take_all();
  }

  // The sections of the LoadSection intents in the order sent, repeats included; other kinds are
  // skipped.
  std::vector<Section> asked() const {
    std::vector<Section> out;
    for (const auto& intent : sent_) {
      if (const auto* load = std::get_if<intent::LoadSection>(&intent)) out.push_back(load->section);
    }
    return out;
  }

  // Declared before page_, whose callback writes to it: members are destroyed in reverse order, so
  // the list outlives the page.
  std::vector<InstanceIntent> sent_;
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(PageState, SendDropsWhileBusyUntilTheOperationIsAnswered) {
  page_.send(intent::RepairFiles{}, nullptr);
  page_.send(intent::InstallFiles{}, nullptr);
  // InstallFiles is dropped rather than queued: one intent is recorded here, and the answer below
  // does not bring the second one out.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<intent::RepairFiles>(sent_[0]));
  EXPECT_TRUE(page_.busy());
  // Reads go out busy or not.
  page_.ensure(Section::Size, nullptr);
  EXPECT_EQ(sent_.size(), 2u);

  // The answer is what ends busy; the next send then goes out as the third intent, after
  // RepairFiles and the Size load.
  page_.operated(Operated{.message = "", .reload = {}, .failure = std::nullopt, .cause = {}});
  EXPECT_FALSE(page_.busy());
  EXPECT_TRUE(toast::posted().toasts().empty());  // no message, no toast
  page_.send(intent::InstallFiles{}, nullptr);
  EXPECT_EQ(sent_.size(), 3u);
}

// A name the library would refuse is refused on the page in the page's language, before it is
// sent; the copy's prepared name stays within the limit the inputs keep.
TEST_F(PageState, NameEditorsSayTheLimitInTheCataloguesWords) {
  // The language has to be set before any text is looked up, since the expected message below is
  // the Chinese one.
  i18n::apply_language(i18n::Language::SimplifiedChinese);
  using settings::editors::EditorKind;
  std::string longest;
  // Each round adds one character of three UTF-8 bytes, so the name is 128 characters but 384
  // bytes. That it is accepted further down shows the limit counts characters, not bytes.
  for (std::size_t i = 0; i < settings::editors::name_limit(); ++i) longest += "\xE4\xB8\xAD";
  PageRecord record;
  record.record.id = "pack";
  record.record.name = longest;
  // The copy's name is prepared from the record, so the record must be in before the editor opens.
  page_.loaded(record);
  const std::string too_long = i18n::current_loader().format(
      "instance-name-too-long", {{"count", static_cast<std::int64_t>(settings::editors::name_limit())}});
  EXPECT_EQ(too_long, "游戏名称最多 128 个字符");

  page_.open_editor(EditorKind::Copy, nullptr);
  EXPECT_EQ(page_.editor().copy_name, longest);  // "… 副本" cut at the limit
  // One character over, 129 in all, is refused.
  page_.editor().copy_name = longest + "x";
  page_.commit(nullptr);
  EXPECT_EQ(page_.editor().error, too_long);
  page_.editor().copy_name = "a\tb";
  page_.commit(nullptr);
  EXPECT_EQ(page_.editor().error, std::string(i18n::text("instance-name-control-character")));
  page_.close_editor();

  // Cleared so that the counts below cover the rename alone.
  sent_.clear();
  page_.open_editor(EditorKind::Rename, nullptr);
  page_.editor().rename = longest + "x";
  page_.commit(nullptr);
  EXPECT_EQ(page_.editor().error, too_long);
  EXPECT_TRUE(sent_.empty());
  // Exactly 128 characters passes: the limit itself is allowed.
  page_.editor().rename = longest;
  page_.commit(nullptr);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<intent::Rename>(sent_[0]));
}

// What the library answers reaches an open editor in the page's words, its own text kept for
// the Technical details.
TEST_F(PageState, AnEditorShowsTheHostsFailureInThePagesWordsWithItsDetail) {
  using settings::editors::EditorKind;
  PageRecord record;
  record.record.id = "pack";
  record.record.name = "Pack";
  page_.loaded(record);
  page_.open_editor(EditorKind::Rename, nullptr);
  page_.commit(nullptr);
  // A failed save leaves the editor open with the page's own sentence as its error, while the
  // host's raw text goes to error_detail.
  page_.saved(false, std::unexpected(std::string("database is locked")), true);
  EXPECT_EQ(page_.editor().open, EditorKind::Rename);
  EXPECT_EQ(page_.editor().error, std::string(i18n::text("instance-save-failed-draft")));
  EXPECT_EQ(page_.editor().error_detail, "database is locked");
  page_.close_editor();
  // Closing drops the detail, so it cannot show up in the next editor opened.
  EXPECT_FALSE(page_.editor().error_detail);

  page_.open_editor(EditorKind::Copy, nullptr);
  page_.commit(nullptr);
  const std::string title(i18n::text("instance-write-failed"));
  // With the copy editor open, message becomes the editor's error and failure its detail.
  page_.operated(Operated{.message = title, .reload = {}, .failure = "No space left on device", .cause = {}});
  EXPECT_EQ(page_.editor().error, title);
  EXPECT_EQ(page_.editor().error_detail, "No space left on device");
  EXPECT_TRUE(toast::posted().toasts().empty());  // shown in the editor, not as a toast
}

TEST_F(PageState, EnsureAsksOnlyForAbsentSectionsNotLoading) {
  page_.ensure(Section::History, nullptr);
  page_.ensure(Section::History, nullptr);  // loading
  // A failure counts as an answer and is kept, so a later ensure does not ask again; retry is the
  // way to do that.
  page_.arrived(arrived::History{std::unexpected(std::string("disk gone"))});
  page_.ensure(Section::History, nullptr);  // answered, even with a failure
  EXPECT_EQ(asked(), std::vector{Section::History});
  ASSERT_TRUE(page_.history());
  EXPECT_EQ(page_.history()->error(), "disk gone");

  // The modpack kind keeps nothing, so it is asked again once its answer is in.
  page_.ensure(Section::Modpacks, nullptr);
  page_.ensure(Section::Modpacks, nullptr);
  // Kind 0 is Section::Modpacks by number, so this answer ends that section's loading.
  page_.arrived(arrived::Content{.list = tervane_core::content::installed::ContentList{}, .kind = 0});
  EXPECT_TRUE(page_.loading().empty());
  page_.ensure(Section::Modpacks, nullptr);
  EXPECT_EQ(asked(), (std::vector{Section::History, Section::Modpacks, Section::Modpacks}));
}

TEST_F(PageState, RowsKeepTheContentLoadingUntilTheFinalList) {
  page_.open_tab(static_cast<std::size_t>(Tab::Content), nullptr);
  EXPECT_EQ(asked(), std::vector{Section::Mods});
  tervane_core::content::installed::ContentEntry row;
  row.item.file_name = "a.jar";
  // Kind 1 is Mods. Rows can be shown at once, but only the Content answer ends the loading.
  page_.arrived(arrived::Rows{.rows = {row}, .kind = 1});
  EXPECT_TRUE(page_.is_loading(Section::Mods));
  // Two layers: whether anything has arrived, then whether it is a list or an error. Both must
  // hold before the double dereference below.
  ASSERT_TRUE(page_.content(1) && *page_.content(1));
  EXPECT_EQ((*page_.content(1))->entries.size(), 1u);
  // The final answer replaces the rows already shown, even when it is a failure.
  page_.arrived(arrived::Content{.list = std::unexpected(std::string("offline")), .kind = 1});
  EXPECT_FALSE(page_.is_loading(Section::Mods));
  EXPECT_EQ(page_.content(1)->error(), "offline");
}

TEST_F(PageState, OperatedReturnsAnsweredSectionsOnceWithHistoryAndProblems) {
  page_.arrived(arrived::History{tervane_core::instances::HistoryRead{}});
  page_.arrived(arrived::Size{std::uint64_t{5}});
  page_.send(intent::DeleteSnapshot{.snapshot = "s"}, nullptr);
  // Size is listed twice but returned once, and History follows although the list does not name
  // it.
  const auto again = page_.operated(Operated{.message = "instance-snapshot-deleted",
                                             .reload = {Section::Size, Section::Snapshots, Section::Size},
                                             .failure = std::nullopt, .cause = {}});
  // Snapshots and problems were never answered: nothing to refresh.
  EXPECT_EQ(again, (std::vector{Section::Size, Section::History}));
  // The returned sections are already marked as loading.
  EXPECT_EQ(page_.loading(), again);
  ASSERT_EQ(toast::posted().toasts().size(), 1u);
  EXPECT_EQ(toast::posted().toasts()[0].message, "instance-snapshot-deleted");
}

TEST_F(PageState, RecordAnswersClearBusyOnlyForThisGame) {
  page_.send(intent::RepairFiles{}, nullptr);
  PageRecord other;
  other.record.id = "other";
  // A record with another id is ignored: it neither ends busy nor is kept.
  page_.loaded(other);
  EXPECT_TRUE(page_.busy());
  EXPECT_FALSE(page_.record());

  // A failure carries no id, so it is taken as this game's answer and ends busy.
  page_.loaded(std::unexpected(std::string("no instance \"pack\"")));
  EXPECT_FALSE(page_.busy());
  EXPECT_EQ(page_.read_failure(), i18n::text("instance-read-failed"));
  EXPECT_EQ(page_.read_failure_detail(), "no instance \"pack\"");

  PageRecord mine;
  mine.record.id = "pack";
  // A good record clears the earlier read failure and leaves java_stale set.
  page_.loaded(mine);
  EXPECT_TRUE(page_.record());
  EXPECT_FALSE(page_.read_failure());
  EXPECT_TRUE(page_.java_stale);
}

TEST_F(PageState, SettingsTabOnOptionsReadsOptionsAgainUnlessLoading) {
  page_.settings_group = 1;
  // Options is already answered, so a plain ensure would stay silent; opening the tab asks all the
  // same.
  page_.arrived(arrived::Options{tervane_core::game_settings::InstanceOptions{}});
  page_.open_tab(9, nullptr);  // clamped to the settings tab
  EXPECT_EQ(page_.tab(), Tab::Settings);
  // The first opening left Options loading, so this one adds no second request.
  page_.open_tab(6, nullptr);
  EXPECT_EQ(asked(), std::vector{Section::Options});
}

// Requested sections come first, in order of first mention, then History and Problems unless
// already listed. In the duplicates case Snapshots, History, Snapshots gives Snapshots, History,
// Problems.
TEST_F(PageState, OperatedReloadsOnlyAnsweredSectionsOnce) {
  struct Case {
    const char* name;
    std::vector<Section> reload;
    std::vector<Section> again;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, {Section::History, Section::Problems}},
      {"duplicates", {Section::Snapshots, Section::History, Section::Snapshots}, {Section::Snapshots, Section::History, Section::Problems}},
      {"never answered", {Section::Worlds, Section::Java}, {Section::History, Section::Problems}},
  };
  for (const Case& c : cases) {
    // A new page for each case, because operated leaves the sections it returns loading.
    InstanceDetailView page("pack", [](InstanceIntent, QWidget*) {});
    page.arrived(arrived::History{tervane_core::instances::HistoryRead{}});
    page.arrived(arrived::Problems{std::vector<tervane_core::diagnostics::problems::Problem>{}});
    page.arrived(arrived::Snapshots{std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>{}});
    EXPECT_EQ(page.operated(Operated{.message = "done", .reload = c.reload, .failure = std::nullopt, .cause = {}}), c.again)
        << c.name;
  }
}

TEST_F(PageState, RetryPressedTwiceLoadsOnce) {
  page_.arrived(arrived::History{std::unexpected(std::string("disk gone"))});
  page_.retry(Section::History, nullptr);
  // The first press has put History back into loading, so this one is dropped.
  page_.retry(Section::History, nullptr);
  EXPECT_EQ(asked(), std::vector{Section::History});
  page_.arrived(arrived::History{tervane_core::instances::HistoryRead{}});
  // Unlike ensure, retry asks again even when a good answer is held.
  page_.retry(Section::History, nullptr);
  EXPECT_EQ(asked(), (std::vector{Section::History, Section::History}));
}

TEST_F(PageState, HundredScreenshotsAskThumbnailsFortyEightAtATime) {
  // Counts the thumbnail requests since the last call and empties the list, so each check sees
  // only its own step.
  auto thumbnails = [this] {
    std::size_t count = 0;
    for (const auto& intent : sent_) count += std::holds_alternative<intent::MakeThumbnail>(intent) ? 1 : 0;
    sent_.clear();
    return count;
  };
  std::vector<tervane_core::worlds::ScreenshotInfo> shots;
  for (int i = 0; i < 100; ++i) shots.push_back({.name = std::to_string(i) + ".png", .path = {}, .modified_ms = 7});
  page_.arrived(arrived::Screenshots{shots});
  page_.ask_thumbnails(nullptr);
  EXPECT_EQ(thumbnails(), 0u);  // not on the screenshots tab
  page_.open_tab(static_cast<std::size_t>(Tab::Screenshots), nullptr);
  // Drops whatever opening the tab sent.
  sent_.clear();
  page_.ask_thumbnails(nullptr);
  EXPECT_EQ(thumbnails(), 48u);
  // The first 48 are not asked for twice, though none has been answered.
  page_.ask_thumbnails(nullptr);
  EXPECT_EQ(thumbnails(), 0u);
  page_.show_more_screenshots();
  page_.ask_thumbnails(nullptr);
  EXPECT_EQ(thumbnails(), 48u);
  // The shown count goes from 96 to 144, but only 100 pictures exist, so 100 - 96 = 4 are new. The
  // count itself is not cut to the list's length.
  page_.show_more_screenshots();
  page_.ask_thumbnails(nullptr);
  EXPECT_EQ(thumbnails(), 4u);
  EXPECT_EQ(page_.screenshots_shown(), 144u);
}

TEST_F(PageState, ProblemRemediesSendOrOpenWhatTheySay) {
  using panels::overview::Remedy;
  auto action = [](Remedy remedy, std::uint8_t group = 0) {
    return ProblemAction{.kind = static_cast<std::uint8_t>(remedy), .java_major = 17, .group = group};
  };
  // Installing Java goes through the busy check and leaves the page busy, which the next two
  // remedies rely on.
  page_.run_problem(action(Remedy::InstallJava), nullptr);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(std::get<intent::InstallJava>(sent_[0]).major, 17u);
  page_.run_problem(action(Remedy::Repair), nullptr);  // busy: dropped
  page_.run_problem(action(Remedy::ChangeRuntime), nullptr);  // straight to the host
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<intent::OpenRuntimeChange>(sent_[1]));

  page_.run_problem(action(Remedy::Adjust, 4), nullptr);
  EXPECT_EQ(page_.tab(), Tab::Settings);
  EXPECT_EQ(page_.settings_group, 4u);
  // Group 9 is past the end and is clamped to 5.
  page_.run_problem(action(Remedy::Adjust, 9), nullptr);
  EXPECT_EQ(page_.settings_group, 5u);
  page_.run_problem(action(Remedy::ViewLogs), nullptr);
  EXPECT_EQ(page_.tab(), Tab::Diagnostics);
  EXPECT_EQ(page_.diagnostics_view, 1u);
  page_.run_problem(action(Remedy::GoContent), nullptr);
  EXPECT_EQ(page_.tab(), Tab::Content);
}

}  // namespace
}  // namespace tervane_ui::instance_detail
