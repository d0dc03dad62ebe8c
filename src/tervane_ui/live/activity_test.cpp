#include "tervane_ui/live/activity.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::live {
// The file's own namespace keeps its using-directive from the files compiled with it.
namespace activity_test {
namespace {

using namespace tervane_core::activity;  // NOLINT(google-build-using-namespace)

TEST(RateSample, WaitsTwoHundredMillisecondsAndBlendsTheRates) {
  auto first = next_sample(std::nullopt, 1'000, 10'000);
  EXPECT_EQ(first, (RateSample{std::nullopt, 1'000, 10'000}));
  EXPECT_EQ(next_sample(first, 5'000, 10'150), first);  // 150 ms: unchanged
  auto second = next_sample(first, 6'000, 10'250);      // 5,000 bytes in 250 ms
  ASSERT_TRUE(second.rate);
  EXPECT_DOUBLE_EQ(*second.rate, 20'000.0);
  auto third = next_sample(second, 16'000, 10'750);  // 20,000 bytes/s again, then 10,000 in 500 ms
  EXPECT_DOUBLE_EQ(*third.rate, 0.4 * 20'000.0 + 0.6 * 20'000.0);
}

TEST(RateSample, ACounterThatWentDownKeepsTheRateAndRestartsThere) {
  RateSample shown{20'000.0, 50'000, 10'000};
  auto dropped = next_sample(shown, 1'000, 10'300);  // a restarted download
  EXPECT_EQ(dropped, (RateSample{20'000.0, 1'000, 10'300}));
  // The next step measures from the new count, not from the old, higher one.
  auto next = next_sample(dropped, 11'000, 10'800);
  EXPECT_DOUBLE_EQ(*next.rate, 0.4 * 20'000.0 + 0.6 * 20'000.0);
  EXPECT_EQ(next.bytes, 11'000u);
}

TEST(EtaText, RatesThatGiveNoTextAndTheBoundaries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double rate : {0.0, -5.0, nan, inf, -inf}) EXPECT_FALSE(eta_text(1'000, rate)) << rate;
  auto minutes = [](std::int64_t n) { return Words{"activity-eta-minutes", {{"count", n}}}; };
  auto hours = [](std::int64_t h, std::int64_t m) {
    return Words{"activity-eta-hours-minutes", {{"hours", h}, {"minutes", m}}};
  };
  EXPECT_EQ(eta_text(59, 1.0), (Words{"activity-eta-under-minute", {}}));
  EXPECT_EQ(eta_text(0, 1.0), (Words{"activity-eta-under-minute", {}}));
  EXPECT_EQ(eta_text(61, 1.0), minutes(2));
  EXPECT_EQ(eta_text(3'599, 1.0), minutes(60));
  EXPECT_EQ(eta_text(3'600, 1.0), hours(1, 0));
  EXPECT_EQ(eta_text(119, 2.0), minutes(1));  // 59.5 s rounds up to 60
  // Huge amounts at tiny rates saturate instead of overflowing.
  const auto huge = eta_text(std::numeric_limits<std::uint64_t>::max(), 1e-300);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->id, "activity-eta-hours-minutes");
  EXPECT_GT(std::get<std::int64_t>(huge->args.at("hours")), 0);
}

TEST(FileAmount, UnitsChosenByTheTotalOrTheDoneAmount) {
  const struct {
    std::uint64_t done;
    std::optional<std::uint64_t> total;
    const char* text;
  } cases[] = {
      {0, std::nullopt, "1 KB"},
      {1'024, 600'000, "1 / 586 KB"},
      {0, 100, "0 / 1 KB"},
      {1'048'576, 2'097'152, "1.0 / 2.0 MB"},
      {5'000'000, std::nullopt, "4.8 MB"},
      {1'073'741'824, 2'147'483'648, "1.0 / 2.0 GB"},
      {3'221'225'472, std::nullopt, "3.0 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_amount(c.done, c.total), c.text) << c.done;
}

TEST(SourceHost, HostsWithCredentialsPathsAndOddAddresses) {
  const struct {
    const char* address;
    const char* host;
  } cases[] = {
      {"https://user:secret@mirror.example:8443/a/b?x#y", "mirror.example:8443"},
      {"https://a@b@c.example/path", "c.example"},
      {"piston-data.mojang.com/v1/x.jar", "piston-data.mojang.com"},
      {"://", "://"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(source_host(c.address), c.host) << c.address;
}

TEST(TaskLabel, WordsOfTypedLabelsAndPlainText) {
  EXPECT_EQ(task_label(TaskLabel::text("Something")), "Something");
  EXPECT_EQ(task_label_words(TaskLabel::typed(TaskAction::InstallJava, "")), (Words{"task-install-java-any", {}}));
  EXPECT_EQ(task_label_words(TaskLabel::typed(TaskAction::InstallJava, "21")),
            (Words{"task-install-java", {{"subject", std::string("21")}}}));
  EXPECT_EQ(task_label_words(TaskLabel::typed(TaskAction::PrepareBlockAssets, "1.21")).id, "task-prepare-block-assets");
  EXPECT_EQ(task_label_words(TaskLabel::typed(TaskAction::RestoreBackup, "b")).id, "task-restore-backup");
}

TEST(ActivityRows, RunningRowsOfferWhatTheirTaskAllowsAndFinishedRowsNothing) {
  ActiveTask plain{.progress = TaskProgress{5, 0}, .label = TaskLabel::text("a"), .instance_id = std::nullopt,
                   .downloads = std::nullopt, .retry = std::nullopt, .id = 1};
  ActiveTask controlled = plain;
  controlled.id = 2;
  controlled.progress = TaskProgress{30, 20};
  ActiveTask downloading = plain;
  downloading.id = 3;
  downloading.downloads = TaskDownloads{};
  downloading.unit = ProgressUnit::Bytes;
  FinishedTask finished{.category = TaskCategory::Install, .label = TaskLabel::text("done"),
                        .instance_id = "g", .started = 100, .finished = 200,
                        .outcome = TaskOutcome{TaskOutcome::Failed{"broke"}}, .retry = std::nullopt};
  ActivityView view{.active = {plain, controlled, downloading}, .finished = {finished}, .controllable = {2, 3},
                    .paused = {3}, .traffic = {}};
  const auto rows = activity_rows(view, 4'000);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(rows[0].cancel);
  EXPECT_FALSE(rows[0].progress);  // a total of 0
  EXPECT_FALSE(rows[0].fraction);
  EXPECT_EQ(rows[1].cancel, 2u);
  EXPECT_FALSE(rows[1].pause);
  EXPECT_EQ(rows[1].fraction, 1.0f);  // done beyond total
  EXPECT_EQ(rows[2].pause, 3u);
  EXPECT_TRUE(rows[2].paused);
  EXPECT_TRUE(rows[2].in_bytes);
  EXPECT_EQ(rows[3].status, (RowStatus{RowStatus::Kind::Failed, "broke"}));
  EXPECT_FALSE(rows[3].running_id || rows[3].cancel || rows[3].pause || rows[3].progress || rows[3].downloads);
  EXPECT_EQ(rows[3].finished_ago, relative_time(200, 4'000).text());
  EXPECT_EQ(activity_in_tab(rows, TaskCategory::Install).size(), 1u);
  EXPECT_EQ(activity_in_tab(rows, std::nullopt).size(), 4u);
}

TEST(RecoveryMessage, TheMostImportantNoteHeadsTheSentence) {
  using Kind = tervane_core::storage::RecoveryNote::Kind;
  auto note = [](Kind kind) { return tervane_core::storage::RecoveryNote{.kind = kind}; };
  EXPECT_FALSE(recovery_message({}));
  EXPECT_EQ(recovery_message({note(Kind::SettingsRecovered)}), (Words{"activity-recovery-settings", {}}));
  // Ranks, lowest first; an equal rank keeps the earlier note.
  const struct {
    std::vector<Kind> kinds;
    const char* headline;
  } cases[] = {
      {{Kind::SessionInterrupted, Kind::SettingsRecovered}, "activity-recovery-settings"},
      {{Kind::ActivityLogSkipped, Kind::DeleteCompleted}, "activity-recovery-delete-completed"},
      {{Kind::PublishStuck, Kind::DeleteConflict}, "activity-recovery-stuck"},
      {{Kind::DeleteConflict, Kind::PublishStuck}, "activity-recovery-conflict"},
      {{Kind::ProfileMissing, Kind::RestoreRolledBack}, "activity-recovery-restore-rolled-back"},
      {{Kind::SettingsRecovered, Kind::LibraryRecovered}, "activity-recovery-library"},
      {{Kind::ProfileMissing, Kind::RecordHeldBack}, "activity-recovery-held-back"},
      {{Kind::ProfileMissing, Kind::SessionMarkerUnusable}, "activity-recovery-session-interrupted"},
  };
  for (const auto& c : cases) {
    std::vector<tervane_core::storage::RecoveryNote> notes;
    for (Kind kind : c.kinds) notes.push_back(note(kind));
    const auto sentence = recovery_message(notes);
    ASSERT_TRUE(sentence);
    EXPECT_EQ(sentence->id, "activity-recovery-more");
    EXPECT_EQ(sentence->args.at("headline"), i18n::fluent::Arg(Words{c.headline, {}}.text())) << c.headline;
    EXPECT_EQ(sentence->args.at("more"), i18n::fluent::Arg(std::int64_t{1}));
  }
  // The sentences that carry a count.
  auto library = note(Kind::LibraryRecovered);
  library.candidates = {"a", "b"};
  EXPECT_EQ(recovery_message({library}),
            (Words{"activity-recovery-library-candidates", {{"count", std::int64_t{2}}}}));
  auto skipped = note(Kind::ActivityLogSkipped);
  skipped.count = 3;
  EXPECT_EQ(recovery_message({skipped}), (Words{"activity-recovery-log-skipped", {{"count", std::int64_t{3}}}}));
  const auto more = recovery_message({note(Kind::SessionInterrupted), note(Kind::SettingsRecovered),
                                      note(Kind::DeleteCompleted)});
  // The headline first, then the count of the others.
  const std::string sentence = more->text();
  EXPECT_EQ(sentence.rfind(Words{"activity-recovery-settings", {}}.text(), 0), 0u) << sentence;
  EXPECT_NE(sentence.find('2'), std::string::npos) << sentence;
}

}  // namespace
}  // namespace activity_test
}  // namespace tervane_ui::live
