// The game page's words and panel rules: labels, problem texts and remedies, the recent lists,
// the history rows and the thumbnail rule, in English.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/history.hpp"
#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/instance_detail/panels/overview.hpp"
#include "tervane_ui/instance_detail/panels/screenshots.hpp"

namespace tervane_ui::instance_detail::panels {
namespace {

namespace kind = tervane_core::diagnostics::problems::kind;
using tervane_core::diagnostics::problems::Problem;
using tervane_core::instances::ChangeEvent;
using tervane_core::instances::ChangeKind;
using tervane_core::instances::HistoryRead;
using tervane_core::instances::Loader;
using tervane_core::instances::SessionEvent;
using tervane_core::instances::SessionOutcome;
using overview::Remedy;

// The tests compare against English wording, and the language is state the whole process shares,
// so it is set before each test and set again after it. The thumbnail rule's test compares no
// wording and does without this fixture.
class PanelWords : public ::testing::Test {
 protected:
  void SetUp() override { i18n::apply_language(i18n::Language::English); }
  // Sets a fixed language, not the one in force before SetUp, so a later test in this process that
  // needs English has to apply it itself.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
};

TEST_F(PanelWords, SizesStepByPowersOf1024) {
  // KB and MB are tested at their first byte and at their last, because the units round
  // differently. 1'048'575 bytes is just under 1024 KB and is cut to 1023, while 1'073'741'823
  // bytes is just under 1024 MB and rounds up to 1024.0 with its one decimal. Zero reads as a
  // dash, without a unit.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "\u2014"},          {1023, "1023 B"},          {1024, "1 KB"},          {1'048'575, "1023 KB"},
      {1'048'576, "1.0 MB"},  {1'073'741'823, "1024.0 MB"}, {1'073'741'824, "1.00 GB"}, {5'368'709'120, "5.00 GB"},
  };
  // The byte count is printed on failure, as the texts alone do not name the case.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(labels::size_label(bytes), text) << bytes;
}

TEST_F(PanelWords, DurationsPickTheirMessageAndTruncate) {
  using live::Words;
  // The parameter type turns the int literals into std::int64_t before they become message
  // arguments.
  auto n = [](std::int64_t v) { return i18n::fluent::Arg(v); };
  // Seconds are dropped, not rounded: 3599 is 59 minutes and 59 seconds and stays at 59 minutes,
  // and 3725 is 3600 + 2 * 60 + 5 and reads 1 hour 2 minutes. From 3600 on, the minutes argument
  // is there even when it is 0. Under a minute the message takes no number.
  const std::vector<std::pair<std::uint64_t, Words>> cases = {
      {59, Words{.id = "activity-eta-under-minute", .args = {}}},
      {60, Words{.id = "instance-duration-minutes", .args = {{"count", n(1)}}}},
      {61, Words{.id = "instance-duration-minutes", .args = {{"count", n(1)}}}},
      {3599, Words{.id = "instance-duration-minutes", .args = {{"count", n(59)}}}},
      {3600, Words{.id = "instance-duration-hours-minutes", .args = {{"hours", n(1)}, {"minutes", n(0)}}}},
      {3661, Words{.id = "instance-duration-hours-minutes", .args = {{"hours", n(1)}, {"minutes", n(1)}}}},
      {3725, Words{.id = "instance-duration-hours-minutes", .args = {{"hours", n(1)}, {"minutes", n(2)}}}},
  };
  for (const auto& [seconds, words] : cases) EXPECT_EQ(labels::duration_words(seconds), words) << seconds;
  // The table checks only ids and arguments; these two go through the English messages, where a
  // count of 1 must pick the singular.
  EXPECT_EQ(labels::duration_label(60), "1 minute");
  EXPECT_EQ(labels::duration_label(3661), "1 h 1 min");
}

TEST_F(PanelWords, ChangesOutcomesAndExportsReadAsWritten) {
  EXPECT_EQ(labels::change_label(ChangeKind::SnapshotRestored), "Restored a snapshot");
  EXPECT_EQ(labels::change_label(ChangeKind::SettingsChanged), "Changed settings");
  EXPECT_EQ(labels::outcome_label(SessionOutcome::Interrupted), "The launcher quit midway; the result is unknown");
  // Bundled files beside linked ones do not change the message while offline is false.
  EXPECT_EQ(labels::export_words({.linked = 3, .bundled = 2, .offline = false}, "/tmp/p.mrpack").id,
            "instance-export-linked");
  // With offline set the message changes, and the number of bundled files has to reach it as a
  // std::int64_t argument.
  const auto offline = labels::export_words({.linked = 0, .bundled = 7, .offline = true}, "/tmp/p.mrpack");
  EXPECT_EQ(offline.id, "instance-export-offline");
  EXPECT_EQ(offline.args.at("bundled"), i18n::fluent::Arg(std::int64_t{7}));
}

TEST_F(PanelWords, EveryProblemKindHasItsTextsAndRemedy) {
  struct Case {
    Problem problem;
    overview::ProblemText text;
    Remedy remedy;
    std::string_view label;
    // Rows that leave out major and group still test them: the remedy must then carry no Java
    // version and group 0.
    std::optional<std::uint32_t> major = std::nullopt;
    std::uint8_t group = 0;
  };
  // A generic lambda, since the kinds are separate types that go into the same field. Severity
  // stays at its default because the table does not test it.
  auto p = [](auto k) { return Problem{.kind = k, .severity = {}}; };
  // A kind appears twice where its data changes the answer. JavaAdvice opens the Java settings
  // group when from_game_path is true and installs Java 21 when it is false. LastSession has one
  // title for a failed preparation and another for a crash. NoJava and JavaWillDownload leave the
  // version out of both text and remedy when major is empty. A Plugin problem brings its own title
  // and advice, which must come out unchanged.
  const std::vector<Case> cases = {
      {p(kind::GameFolderMissing{}),
       {"The game folder is missing",
        "It was moved or deleted outside the launcher. Create an empty one to start over."},
       Remedy::NewGameFolder, "instance-action-new-game-folder"},
      {p(kind::NotInstalled{}),
       {"Game files aren't installed", "They're downloaded on the first launch, or you can install them now."},
       Remedy::Install, "instance-action-install"},
      {p(kind::LoaderUnsupported{.loader = Loader::Vanilla}),
       {"Vanilla can't be launched yet", "Change the loader or the game version to play this game."},
       Remedy::ChangeRuntime, "instance-action-change"},
      {p(kind::NoJava{.major = 21}), {"No usable Java", "This game needs Java 21."}, Remedy::InstallJava,
       "instance-action-install-java", 21},
      {p(kind::NoJava{.major = {}}), {"No usable Java", "Install a Java runtime to play this game."},
       Remedy::InstallJava, "instance-action-install-java"},
      {p(kind::JavaWillDownload{.major = 17}),
       {"Java will be downloaded at launch", "Java 17 is downloaded the first time you play."}, Remedy::InstallJava,
       "instance-action-download-java-now", 17},
      {p(kind::JavaWillDownload{.major = {}}),
       {"Java will be downloaded at launch", "A fitting Java is downloaded the first time you play."},
       Remedy::InstallJava, "instance-action-download-java-now"},
      {p(kind::JavaMismatch{.chosen = 8, .needed = 21}),
       {"The chosen Java can't run this version", "The game's Java is 8, but this version needs Java 21."},
       Remedy::Adjust, "instance-action-go-adjust", {}, overview::java_group},
      {p(kind::JavaAdvice{.advised = 21, .from_game_path = true}),
       {"Java 21 is recommended", "This game runs best on Java 21."}, Remedy::Adjust, "instance-action-go-adjust", {},
       overview::java_group},
      {p(kind::JavaAdvice{.advised = 21, .from_game_path = false}),
       {"Java 21 is recommended", "This game runs best on Java 21."}, Remedy::InstallJava,
       "instance-action-install-java", 21},
      {p(kind::NoAccount{}), {"No account chosen", "Add an account to play."}, Remedy::AddAccount,
       "instance-action-add-account"},
      {p(kind::Damaged{.count = 1}), {"Game files are missing or damaged", "1 file needs to be downloaded again."},
       Remedy::Repair, "instance-action-repair"},
      {p(kind::WrongLoader{.files = {"a.jar", "b.jar"}}), {"Mods made for another loader", "a.jar, b.jar"},
       Remedy::GoContent, "instance-action-go-content"},
      {p(kind::DuplicateMods{.ids = {"sodium"}}), {"The same mod is installed more than once", "sodium"},
       Remedy::GoContent, "instance-action-go-content"},
      {p(kind::LowMemory{.max = 512}), {"The maximum memory is low", "512 MB may not be enough for this game."},
       Remedy::Adjust, "instance-action-go-adjust", {}, overview::performance_group},
      {p(kind::LastSession{.outcome = SessionOutcome::FailedToPrepare}),
       {"The last launch failed", "Failed while preparing"}, Remedy::ViewLogs, "instance-view-logs"},
      {p(kind::LastSession{.outcome = SessionOutcome::Crashed}), {"The last session didn't end well", "Crashed"},
       Remedy::ViewLogs, "instance-view-logs"},
      {p(kind::Plugin{.plugin_id = "x", .rule_id = "r", .title = "Out of memory", .advice = "Raise it",
                      .evidence = {}, .severity = {}}),
       {"Out of memory", "Raise it"}, Remedy::ViewLogs, "instance-view-logs"},
  };
  for (const Case& c : cases) {
    // Rows of the same kind can share a title, so this narrows a failure to a kind, not always to
    // one row.
    SCOPED_TRACE(c.text.title);
    EXPECT_EQ(overview::problem_text(c.problem), c.text);
    const auto remedy = overview::problem_action(c.problem);
    // The action's kind is a plain number that gets its meaning from the order of Remedy, so it is
    // compared after the cast.
    EXPECT_EQ(overview::remedy_of(remedy.action), c.remedy);
    EXPECT_EQ(remedy.label, c.label);
    EXPECT_EQ(remedy.action.java_major, c.major);
    EXPECT_EQ(remedy.action.group, c.group);
  }
}

// Events go in oldest first, the order the lists under test have to reverse. Session i starts at i
// * 100 and lasts i minutes, and its change comes one second after the start, so the numbers
// asserted later lead back to one i: the crashed session 4 starts at 400 and lasts 240 seconds.
HistoryRead five_sessions_and_changes() {
  HistoryRead read;
  for (std::uint64_t i = 1; i <= 5; ++i) {
    read.events.emplace_back(SessionEvent{.started = i * 100, .seconds = 60 * i, .exit_code = {},
                                          .outcome = i == 4 ? SessionOutcome::Crashed : SessionOutcome::Clean});
    read.events.emplace_back(ChangeEvent{.at = i * 100 + 1, .kind = ChangeKind::Repaired, .subject = "x"});
  }
  return read;
}

TEST_F(PanelWords, OverviewKeepsThreeNewestWhileHistoryShowsAllNewestFirst) {
  const HistoryRead read = five_sessions_and_changes();
  const auto recent = overview::recent(read);
  // Sessions start at 100 to 500, so the newest three are 500, 400 and 300. The size is an ASSERT
  // because the indexing after it would run out of range on a shorter list.
  ASSERT_EQ(recent.sessions.size(), 3u);
  EXPECT_EQ(recent.sessions[0].started, 500u);
  EXPECT_EQ(recent.sessions[2].started, 300u);
  ASSERT_EQ(recent.changes.size(), 3u);
  EXPECT_EQ(recent.changes[0].at, 501u);

  // The last argument is the current time in seconds; passing a fixed one keeps the ages written
  // in the rows the same on each run.
  const auto sessions = history::event_rows(read, history::HistoryView::Sessions, 10'000);
  ASSERT_EQ(sessions.size(), 5u);
  EXPECT_FALSE(sessions[0].failed);
  EXPECT_TRUE(sessions[1].failed);  // the crashed fourth, second newest
  EXPECT_EQ(sessions[1].inspect, (std::pair<std::uint64_t, std::uint64_t>{400, 240}));
  EXPECT_EQ(sessions[1].title, "Crashed");
  // The oldest session started 10'000 - 100 = 9900 seconds ago, which is 2.75 hours and is cut to
  // 2; it lasted 60 seconds.
  EXPECT_EQ(sessions[4].detail, "2 hours ago \u00B7 1 minute");
  const auto changes = history::event_rows(read, history::HistoryView::Changes, 10'000);
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[0].title, "Repaired x");

  // Without changes their list never fills, so the walk has to end at the oldest event and still
  // stop collecting sessions at three.
  HistoryRead sessions_only;
  for (std::uint64_t i = 0; i < 10; ++i) sessions_only.events.emplace_back(SessionEvent{.started = i});
  const auto only = overview::recent(sessions_only);
  EXPECT_EQ(only.sessions.size(), 3u);
  EXPECT_TRUE(only.changes.empty());
  EXPECT_TRUE(overview::recent(HistoryRead{}).sessions.empty());
}

// The files all get stamp 1, so a test can make one look overwritten by raising its modified_ms.
std::vector<tervane_core::worlds::ScreenshotInfo> shots(std::size_t count) {
  std::vector<tervane_core::worlds::ScreenshotInfo> out;
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back({.name = "shot-" + std::to_string(i) + ".png", .path = {}, .modified_ms = 1});
  }
  return out;
}

TEST(ThumbnailRule, AsksOncePerStampAndDropsLateAnswers) {
  auto list = shots(3);
  screenshots::Thumbs thumbs;
  // 48 is more than the three files, so the number shown has to be clamped to the list.
  EXPECT_EQ(screenshots::ask_thumbnails(list, 48, thumbs).size(), 3u);
  EXPECT_TRUE(screenshots::ask_thumbnails(list, 48, thumbs).empty());  // pending

  // A failure is an answer too and is taken because its stamp equals the pending one.
  EXPECT_TRUE(screenshots::thumbnail_arrived(thumbs, "shot-0.png", screenshots::thumb::Failed{.stamp = 1}));
  EXPECT_TRUE(screenshots::ask_thumbnails(list, 48, thumbs).empty());  // failed stays failed for its stamp

  list[0].modified_ms = 2;  // overwritten under the same name
  list[1].modified_ms = 2;
  // shot-0 had failed and shot-1 was still pending, both for stamp 1, so stamp 2 makes both due
  // again. shot-2 kept its stamp and is left out.
  EXPECT_EQ(screenshots::ask_thumbnails(list, 48, thumbs), (std::vector<std::string>{"shot-0.png", "shot-1.png"}));
  // The answer for the old stamp of shot-1 comes late and is dropped.
  EXPECT_FALSE(screenshots::thumbnail_arrived(thumbs, "shot-1.png", screenshots::thumb::Ready{.picture = {1}, .stamp = 1}));
  // The entry now waits for stamp 2 and must go on waiting after the stale picture.
  EXPECT_TRUE(std::holds_alternative<screenshots::thumb::Pending>(thumbs.at("shot-1.png")));

  // Taking shot-2 off the list leaves its entry without a match. The entries of shot-0 and shot-1
  // carry stamp 2 like their files and stay.
  list.pop_back();
  screenshots::reconcile_thumbs(list, thumbs);
  EXPECT_EQ(thumbs.size(), 2u);
}

}  // namespace
}  // namespace tervane_ui::instance_detail::panels
