#include "tervane_ui/features/activity/view.hpp"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <filesystem>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"

// The tests read optionals right after asserting them, which the optional check cannot follow.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::features::activity {
namespace {

using live::ActivityRow;
using live::RowStatus;
using tervane_core::activity::FileDownload;
using tervane_core::activity::SourceSwitch;

std::string words(std::string_view id, const i18n::fluent::Args& args = {}) { return i18n::current_loader().format(id, args); }

ActivityRow running(std::uint64_t id) {
  ActivityRow row;
  row.running_id = id;
  row.cancel = id;
  row.pause = id;
  row.label = "Install Java 21";
  return row;
}

FileDownload file(const std::string& name, bool with_source, std::uint64_t attempt = 1) {
  FileDownload f;
  f.id = "t-" + name;
  f.name = name;
  f.total = 2'048;
  f.received = 1'024;
  f.attempt = attempt;
  if (with_source) f.source = "https://user:secret@mirror.example:8443/files/" + f.name;
  return f;
}

ActivityRow finished(RowStatus::Kind kind, std::optional<std::string> game) {
  ActivityRow row;
  row.status = RowStatus{kind, kind == RowStatus::Kind::Failed ? "disk full" : ""};
  row.label = "Install Survival";
  row.instance_id = std::move(game);
  row.finished_ago = "just now";
  row.retry = tervane_core::activity::RetryAction{tervane_core::activity::RetryAction::InstallInstance{"survival"}};
  return row;
}

TEST(ActivityRowView, StatusAndToneFollowTheTask) {
  auto paused = running(1);
  paused.paused = true;
  paused.downloads = live::RowDownloads{{file("a.jar", true)}, {}, 0};
  auto plain = running(2);
  auto waiting = running(3);
  waiting.downloads = live::RowDownloads{{file("a.jar", false), file("b.jar", false)}, {}, 0};
  auto downloading = waiting;
  downloading.downloads->files[1].source = "https://mirror.example/b.jar";
  const struct {
    ActivityRow row;
    const char* status;
    kit::Tone tone;
  } cases[] = {
      {paused, "activity-status-paused", kit::Tone::Idle},
      {plain, "activity-status-running", kit::Tone::Live},
      {waiting, "activity-status-waiting", kit::Tone::Idle},
      {downloading, "activity-status-downloading", kit::Tone::Live},
      {finished(RowStatus::Kind::Done, "g"), "activity-status-done", kit::Tone::Ok},
      {finished(RowStatus::Kind::Failed, "g"), "activity-status-failed", kit::Tone::Fault},
      {finished(RowStatus::Kind::Cancelled, "g"), "activity-status-cancelled", kit::Tone::Idle},
  };
  for (const auto& c : cases) {
    const RowView view = row_view(c.row, 0, false, true);
    EXPECT_EQ(view.status, words(c.status)) << c.status;
    EXPECT_EQ(view.tone, c.tone) << c.status;
  }
}

TEST(ActivityRowView, KeysOfRunningAndFinishedRows) {
  auto paused = running(5);
  paused.paused = true;
  const RowView resume = row_view(paused, 3, false, false);
  ASSERT_EQ(resume.actions.size(), 2u);
  EXPECT_EQ(resume.actions[0].id, "live-pause-3");
  EXPECT_TRUE(std::holds_alternative<live::intent::ResumeTask>(std::get<live::LiveIntent>(resume.actions[0].sends)));
  EXPECT_EQ(resume.actions[1].id, "live-cancel-3");
  EXPECT_EQ(std::get<live::intent::CancelTask>(std::get<live::LiveIntent>(resume.actions[1].sends)).task, 5u);

  // A failed task whose game was deleted: the technical details and the retry, no open key.
  const RowView failed = row_view(finished(RowStatus::Kind::Failed, "gone"), 1, false, false);
  EXPECT_EQ(failed.technical, "disk full");
  ASSERT_EQ(failed.actions.size(), 1u);
  EXPECT_EQ(failed.actions[0].id, "live-retry-1");
  const RowView failed_known = row_view(finished(RowStatus::Kind::Failed, "g"), 1, false, true);
  ASSERT_EQ(failed_known.actions.size(), 2u);
  EXPECT_EQ(std::get<live::intent::OpenGame>(std::get<live::LiveIntent>(failed_known.actions[1].sends)).game, "g");
  EXPECT_EQ(row_view(finished(RowStatus::Kind::Cancelled, "g"), 0, false, true).actions.size(), 1u);  // retry only
  EXPECT_EQ(row_view(finished(RowStatus::Kind::Done, "g"), 0, false, true).actions[0].id, "live-open-0");
}

TEST(ActivityRowView, AnOpenedRowShowsEightFilesAndCountsTheRest) {
  auto row = running(9);
  live::RowDownloads downloads;
  for (int i = 0; i < 11; ++i) downloads.files.push_back(file(".lib-" + std::to_string(i) + ".jar", true, i == 0 ? 2 : 1));
  for (int i = 0; i < 3; ++i) downloads.files.push_back(file("queued-" + std::to_string(i), false));
  downloads.switches = {SourceSwitch{".lib-0.jar", "https://a.example/x", "503", "https://b.example/x"},
                        SourceSwitch{"queued-0", "https://c.example/q", "reset", std::nullopt}};
  downloads.retries = 4;
  row.downloads = downloads;
  EXPECT_FALSE(row_view(row, 0, false, true).detail);
  const RowView view = row_view(row, 2, true, true);
  ASSERT_TRUE(view.lead);
  EXPECT_EQ(view.lead->label, words("activity-hide-files"));
  EXPECT_EQ(std::get<ViewIntent>(view.lead->sends), (ViewIntent{2, 9}));
  ASSERT_TRUE(view.detail);
  const DetailView& detail = *view.detail;
  ASSERT_EQ(detail.files.size(), 8u);
  EXPECT_EQ(detail.files[0].id, "live-file-2-0");
  EXPECT_EQ(detail.files[0].name, "lib-0.jar");  // leading dots dropped
  EXPECT_EQ(detail.files[0].attempt, words("activity-file-attempt", {{"attempt", std::int64_t{2}}}));
  EXPECT_FALSE(detail.files[1].attempt);
  EXPECT_EQ(detail.files[0].host, "mirror.example:8443");  // no credentials
  EXPECT_EQ(detail.files[0].meter, 0.5f);
  ASSERT_EQ(detail.files[0].switches.size(), 1u);
  EXPECT_EQ(detail.files[0].switches[0].text,
            words("activity-source-switched", {{"from", "a.example"}, {"to", "b.example"}}));
  // The queued file's switch has no line of its own to sit under.
  ASSERT_EQ(detail.switches.size(), 1u);
  EXPECT_EQ(detail.switches[0].text, words("activity-source-exhausted", {{"from", "c.example"}}));
  EXPECT_EQ(detail.switches[0].tone, kit::Tone::Fault);
  EXPECT_EQ(detail.notes, (std::vector<std::string>{words("activity-files-more", {{"count", std::int64_t{3}}}),
                                                    words("activity-files-queued", {{"count", std::int64_t{3}}}),
                                                    words("activity-retries", {{"count", std::int64_t{4}}})}));
  EXPECT_EQ(detail.technical,
            ".lib-0.jar: https://a.example/x -> https://b.example/x: 503\nqueued-0: https://c.example/q -> -: reset");
}

TEST(ActivityRowView, ReadingsOfProgressAndTimeLeft) {
  auto row = running(1);
  row.progress = std::pair<std::uint64_t, std::uint64_t>{1'048'576, 2'097'152};
  row.in_bytes = true;
  row.fraction = 0.5f;
  row.rate = 1'048'576.0;
  const RowView view = row_view(row, 0, false, true);
  EXPECT_EQ(view.meter, 0.5f);
  ASSERT_EQ(view.readings.size(), 2u);
  EXPECT_EQ(view.readings[0], "1.0 / 2.0 MB");
  EXPECT_EQ(view.readings[1], words("activity-remaining", {{"left", words("activity-eta-under-minute")}}));
  row.paused = true;
  EXPECT_EQ(row_view(row, 0, false, true).readings.size(), 1u);  // no time left while paused
  row.in_bytes = false;
  row.progress = std::pair<std::uint64_t, std::uint64_t>{3, 7};
  EXPECT_EQ(row_view(row, 0, false, true).readings[0],
            words("activity-amount-files", {{"done", std::int64_t{3}}, {"total", std::int64_t{7}}}));
}

TEST(ActivityPageView, TabsEmptyStatesAndTheClearKey) {
  ActivityInputs inputs;
  EXPECT_EQ(page_view(inputs, 0).empty, PageView::Empty::All);
  inputs.rows = {running(1)};
  PageView view = page_view(inputs, 4);
  EXPECT_EQ(view.empty, PageView::Empty::Tab);  // a download in the repair tab
  EXPECT_FALSE(view.clear_enabled);
  EXPECT_FALSE(view.transfer);
  EXPECT_EQ(view.subtitle, words("activity-running-count", {{"count", std::int64_t{1}}}));
  EXPECT_EQ(page_view(inputs, 7).tab, 4u);
  inputs.rows[0].downloads = live::RowDownloads{};
  inputs.rows.push_back(finished(RowStatus::Kind::Done, "g"));
  inputs.speed = 2'000.0;
  inputs.connections = 3;
  inputs.connection_limit = 16;
  view = page_view(inputs, 0);
  EXPECT_TRUE(view.clear_enabled);
  EXPECT_EQ(view.rows.size(), 2u);
  ASSERT_TRUE(view.transfer);
  EXPECT_EQ(view.transfer->speed, 2'000.0);
  EXPECT_EQ(view.transfer->done, 3u);
  EXPECT_EQ(view.transfer->total, 16u);
}

TEST(ActivityPage, KeepsUnchangedRowWidgetsAcrossARefresh) {
  testing::test_app();
  Activity activity;
  std::vector<std::size_t> sent;
  ActivityPage page(activity, [&](const live::LiveIntent& intent) { sent.push_back(intent.index()); });
  ActivityInputs inputs;
  inputs.rows = {running(1), running(2), finished(RowStatus::Kind::Failed, "g")};
  activity.set_inputs(inputs);
  EXPECT_EQ(page.rows_built(), 3u);
  inputs.rows[1].label = "Changed";
  activity.set_inputs(inputs);
  EXPECT_EQ(page.rows_built(), 4u);  // only the changed row
  inputs.rows[0].progress = std::pair<std::uint64_t, std::uint64_t>{5, 10};
  inputs.rows[0].fraction = 0.5f;
  activity.set_inputs(inputs);
  inputs.rows[0].progress = std::pair<std::uint64_t, std::uint64_t>{7, 10};
  inputs.rows[0].fraction = 0.7f;
  activity.set_inputs(inputs);
  EXPECT_EQ(page.rows_built(), 5u);  // new progress is taken in place by the drawn row
  EXPECT_EQ(page.findChild<kit::RowMeter*>("live-progress")->lit(), kit::lit_segments(0.7f, 12));
  auto* first = page.findChild<QWidget*>("live-task-0");
  activity.apply_view_intent({1, 0});
  EXPECT_EQ(page.findChild<QWidget*>("live-task-0"), first);
  // The clear key sends its request; the row keys theirs.
  auto* clear = page.findChild<key::KeyButton*>("live-clear-finished");
  ASSERT_NE(clear, nullptr);
  clear->spec().click();
  page.findChild<key::KeyButton*>("live-cancel-0")->spec().click();
  EXPECT_EQ(sent, (std::vector<std::size_t>{live::kind_of<live::intent::ClearFinished>,
                                            live::kind_of<live::intent::CancelTask>}));
}

TEST(ActivityPage, HairlinesStandBetweenRowsAndNotUnderTheLast) {
  testing::test_app();
  Activity activity;
  ActivityPage page(activity, {});
  auto rules = [&page] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // rows that left
    std::vector<bool> below;
    for (std::size_t i = 0;; ++i) {
      auto* slot = page.findChild<TaskSlot*>(QString::fromStdString("live-task-" + std::to_string(i)));
      if (slot == nullptr) return below;
      below.push_back(slot->rule_below());
    }
  };
  ActivityInputs inputs;
  inputs.rows = {running(1), running(2), running(3)};
  activity.set_inputs(inputs);
  EXPECT_EQ(rules(), (std::vector<bool>{true, true, false}));
  inputs.rows.pop_back();  // the kept middle row becomes the last
  activity.set_inputs(inputs);
  EXPECT_EQ(rules(), (std::vector<bool>{true, false}));
  inputs.rows.push_back(running(4));
  activity.set_inputs(inputs);
  EXPECT_EQ(rules(), (std::vector<bool>{true, true, false}));
}

TEST(ActivityPage, AReplacedRowIsHiddenBeforeItsDeletionComesRound) {
  testing::test_app();
  Activity activity;
  ActivityPage page(activity, {});
  ActivityInputs inputs;
  inputs.rows = {running(1)};
  activity.set_inputs(inputs);
  QPointer<TaskSlot> old = page.findChild<TaskSlot*>("live-task-0");
  ASSERT_TRUE(old);
  inputs.rows[0].label = "Changed";  // drawn anew
  activity.set_inputs(inputs);
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->isHidden());
  int shown = 0;
  for (auto* slot : page.findChildren<TaskSlot*>()) shown += slot->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 1);
}

TEST(ActivityPage, TheListEntersOnItsFirstShowingAndOnAnotherTab) {
  testing::test_app();
  kit::forget_entrances();
  runtime::ManualTimers timers;
  Activity activity;
  ActivityInputs inputs;
  inputs.rows = {running(1)};
  activity.set_inputs(inputs);
  ActivityPage page(activity, {}, &timers);
  ASSERT_NE(page.entrance(), nullptr);
  EXPECT_TRUE(page.entrance()->playing());
  timers.advance(kit::Entrance::duration);
  EXPECT_FALSE(page.entrance()->playing());
  inputs.rows[0].label = "Changed";
  activity.set_inputs(inputs);  // new inputs on the same tab: the list stays at rest
  EXPECT_FALSE(page.entrance()->playing());
  activity.apply_view_intent({1, 2});
  EXPECT_TRUE(page.entrance()->playing());
  EXPECT_EQ(page.entrance()->top_offset(), 8);
  timers.advance(kit::Entrance::duration);
  EXPECT_FALSE(page.entrance()->playing());
  ActivityPage again(activity, {}, &timers);  // the page built anew on the tab last shown
  EXPECT_FALSE(again.entrance()->playing());
}

// Pictures for a person to look at, not a check: TERVANE_ACTIVITY_REVIEW=folder writes the page
// with a running download opened onto its files and a failed task of a deleted game, in both
// tones (run this test alone: it sets the language).
TEST(ActivityPage, ReviewPictures) {
  const QByteArray folder = qgetenv("TERVANE_ACTIVITY_REVIEW");
  if (folder.isEmpty()) GTEST_SKIP() << "TERVANE_ACTIVITY_REVIEW names no folder";
  testing::test_app();
  assets::register_fonts();
  i18n::apply_language(i18n::Language::English, {});
  ActivityInputs inputs;
  auto row = running(7);
  row.label = "Install Survival";
  row.game = "Survival";
  row.instance_id = "survival";
  row.in_bytes = true;
  row.progress = std::pair<std::uint64_t, std::uint64_t>{48'000'000, 120'000'000};
  row.fraction = 0.4f;
  row.rate = 3'500'000.0;
  live::RowDownloads downloads;
  for (int i = 0; i < 11; ++i) {
    auto f = file("library-" + std::to_string(i) + ".jar", true, i == 2 ? 2 : 1);
    f.total = 400'000 + 90'000 * static_cast<std::uint64_t>(i);
    f.received = f.total.value_or(0) * (static_cast<std::uint64_t>(i) + 1) / 12;
    downloads.files.push_back(std::move(f));
  }
  for (int i = 0; i < 3; ++i) downloads.files.push_back(file("asset-" + std::to_string(i), false));
  downloads.switches = {SourceSwitch{"library-2.jar", "https://official.example/lib/library-2.jar", "HTTP 503",
                                     "https://mirror.example/lib/library-2.jar"}};
  downloads.retries = 2;
  row.downloads = downloads;
  inputs.rows = {row, finished(RowStatus::Kind::Failed, "deleted-game")};
  inputs.rows[1].label = "Install Old World";
  inputs.speed = 3'500'000.0;
  inputs.connections = 11;
  inputs.connection_limit = 16;
  inputs.known_games = {"survival"};
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);
    Activity activity;
    activity.set_inputs(inputs);
    activity.apply_view_intent({2, 7});
    ActivityPage page(activity, {});
    page.resize(1280, 1000);
    page.show();
    QCoreApplication::processEvents();
    QPixmap shot(page.size());
    {
      QPainter p(&shot);
      const kit::Body b = kit::body();
      p.fillRect(shot.rect(), kit::qcolor(theme::spec::over(b.page, kit::Body::of(b.tone).page)));
    }
    page.render(&shot, {}, {}, QWidget::DrawChildren);
    const auto out = std::filesystem::path(folder.toStdString()) /
                     (tone == theme::spec::Tone::Dark ? "activity-dark.png" : "activity-light.png");
    EXPECT_TRUE(shot.save(QString::fromStdString(out.string())));
    kit::use_context(nullptr);
  }
}

}  // namespace
}  // namespace tervane_ui::features::activity
// NOLINTEND(bugprone-unchecked-optional-access)
