// The diagnostics tab of a game's page, in English: the log viewer's sources, reads, filters,
// copy, export and following; the analysis dialog's requests and report; the files part; and
// the crash a play session's "View logs" opens.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/diagnostics/analysis.hpp"
#include "tervane_ui/instance_detail/diagnostics/files.hpp"
#include "tervane_ui/instance_detail/diagnostics/helpers.hpp"
#include "tervane_ui/instance_detail/diagnostics/panel.hpp"
#include "tervane_ui/instance_detail/frame.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/runtime/timers.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

// The page's answers are optionals the tests read once they have asserted them present.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::instance_detail::diagnostics {
namespace {

using tervane_core::diagnostics::problems::CrashReport;
using tervane_core::diagnostics::problems::FileEntry;
using tervane_core::diagnostics::reports::GameLogs;
using Source = intent::GameLogSource;
using Finding = logs::Finding;

constexpr std::uint64_t at_eleven = 1'700'000'000;  // a session start; offsets below are seconds

// The plug-in id matters to the test that removes a plug-in and expects its findings to go. The
// rule id is the same for all and plays no part in the checks.
Finding finding_of(std::string plugin, std::string title, std::string advice, std::string evidence) {
  Finding found;
  found.plugin_id = std::move(plugin);
  found.finding.id = "rule";
  found.finding.title = std::move(title);
  found.finding.detail = std::move(advice);
  found.finding.evidence = std::move(evidence);
  return found;
}

// Five lines: one for each of four levels, and a stack frame without a level of its own. The WARN
// line has "Error" in its message, so a search for the word and a filter on the level keep
// different lines.
const char* const sample_log =
    "[12:00:00] [main/INFO]: Loading\n"
    "[12:00:01] [main/WARN]: Mixin Error soon\n"
    "[12:00:02] [main/ERROR]: It broke\n"
    "\tat some.Frame\n"
    "[12:00:03] [main/DEBUG]: noise";

// The page under test sends its requests into sent_, where nothing answers them; each test plays
// the host and calls arrived, log_arrived and the like itself. That lets a test hold back, reorder
// or repeat answers. The panel is drawn only on request, through draw().
class DiagnosticsTab : public ::testing::Test {
 protected:
  void SetUp() override {
    i18n::apply_language(i18n::Language::English);
    // The toast queue is shared by the whole program, so messages left by an earlier test are
    // dropped first.
    toast::posted().take_all();
    window_.resize(1200, 800);
    // open_dialog returns null on a window without an overlay root.
    new kit::OverlayRoot(&window_, &timers_);
    // 1 is the log viewer; the files test sets 2.
    page_.diagnostics_view = 1;
  }
  void TearDown() override {
    toast::posted().take_all();
    // The language is a program-wide setting, so it is put back for the tests that follow.
    i18n::apply_language(i18n::Language::SimplifiedChinese);
  }

  void give_logs(std::optional<std::string> latest, std::vector<FileEntry> files = {},
                 std::vector<CrashReport> crashes = {}) {
    page_.arrived(arrived::Logs{.logs = GameLogs{.crash_reports = std::move(crashes),
                                                 .logs = std::move(files),
                                                 .latest = std::move(latest)}});
  }
  // Returns copies of all requests of one type since the test began, in sending order. Counts
  // therefore add up: a second read is found at index 1.
  template <class I>
  std::vector<I> sent() const {
    std::vector<I> out;
    for (const auto& intent : sent_) {
      if (const auto* one = std::get_if<I>(&intent)) out.push_back(*one);
    }
    return out;
  }
  std::string text() const {
    const auto shown = page_.current_log_text();
    // "(none)" stands for no text at all, which differs from a log that is empty.
    return shown ? *shown : std::string("(none)");
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    // A fixed time is passed in place of the clock, so the labels do not depend on when the test
    // runs.
    for (const auto& entry : page_.log_entries(at_eleven)) out.push_back(entry.label);
    return out;
  }
  QWidget* draw() {
    // Drawing again destroys the previous panel, so keys and lists found before it must be looked
    // up anew.
    drawn_.reset(diagnostics_panel(page_, &window_, kit::body()));
    return drawn_.get();
  }
  // Needs an earlier draw(). Null means the panel has no such key, which some tests check for.
  key::KeyButton* key(const QString& id) const { return drawn_->findChild<key::KeyButton*>(id); }
  bool shows(std::string_view words) const {
    const auto all = drawn_->findChildren<QLabel*>();
    // The whole label must match; part of its text is not enough.
    return std::ranges::any_of(all, [&](QLabel* label) { return label->text() == QString::fromUtf8(words); });
  }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    // take_all empties the queue, so the next call returns only what was posted since.
    for (const auto& t : toast::posted().take_all()) out.push_back(t.message);
    return out;
  }

  // Declared first because Qt needs the application before a widget can be made. Members are
  // destroyed in reverse order, so the page goes before sent_, which its callback fills, and the
  // widgets go before the application.
  QApplication& app_ = testing::test_app();
  runtime::ManualTimers timers_;
  QWidget window_;
  std::unique_ptr<QWidget> drawn_;
  std::vector<InstanceIntent> sent_;
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(DiagnosticsTab, FirstEntryShowsTheSectionsLatestLogUntilTheGameRunsAndAfterItStops) {
  give_logs("latest text",
            {{.name = "tervane-output.log", .modified = at_eleven - 60}, {.name = "2024-01-01-1.log.gz"}},
            {{.name = "crash-a.txt", .modified = at_eleven - 7200}});
  const auto entries = labels();
  // The live entry, the fixed latest.log entry, two log files and one crash report.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], "Latest log \u00B7 latest.log");
  EXPECT_EQ(entries[1], "latest.log");
  // Only the start is compared, because a time text follows the last separator.
  EXPECT_TRUE(entries[2].starts_with("Last launch output \u00B7 tervane-output.log \u00B7 ")) << entries[2];
  EXPECT_TRUE(entries[3].starts_with("2024-01-01-1.log.gz \u00B7 ")) << entries[3];
  EXPECT_TRUE(entries[4].starts_with("Crash report \u00B7 crash-a.txt \u00B7 ")) << entries[4];
  EXPECT_EQ(text(), "latest text");
  page_.choose_log(Source::live(), nullptr);  // already chosen: nothing at all
  EXPECT_TRUE(sent_.empty());

  page_.game_output({"one", "two"}, 5);
  EXPECT_EQ(labels().front(), "Live output");
  EXPECT_EQ(text(), "one\ntwo");
  // No value as second argument tells the page that the game has stopped.
  page_.game_output({}, std::nullopt);
  EXPECT_EQ(labels().front(), "Latest log \u00B7 latest.log");
  // The chosen source stays live all along; only its label and the text behind it change with the
  // game.
  EXPECT_EQ(page_.log_source(), Source::live());
  EXPECT_EQ(text(), "latest text");

  page_.choose_log(Source::latest(), nullptr);
  // Choosing latest.log by name sends a read, while the live entry used the text that came with
  // the section.
  ASSERT_EQ(sent<intent::ReadLog>().size(), 1u);
  EXPECT_EQ(sent<intent::ReadLog>()[0].source, Source::latest());
  EXPECT_EQ(text(), "(none)");  // reading
}

TEST_F(DiagnosticsTab, TheSourceChoiceIsSearchableAndAPickReadsThatLog) {
  give_logs("latest text", {{.name = "a.log"}}, {{.name = "crash-a.txt"}, {.name = "crash-b.txt"}});
  draw();
  auto* select = dynamic_cast<kit::SearchSelect*>(drawn_->findChild<QWidget*>(QStringLiteral("instance-log-source")));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->selected(), 0u);
  select->open();
  EXPECT_EQ(select->search()->placeholderText(), QStringLiteral("Search log sources"));
  select->search()->setText(QStringLiteral(" CRASH-B "));
  // The entries are live, latest.log, a.log, crash-a and crash-b, so crash-b is 4. Blanks around
  // the search and its case do not count.
  ASSERT_EQ(select->shown(), std::vector<std::size_t>{4});
  // choose takes the index in the full list, not the position among the matches, where crash-b
  // would be 0.
  select->choose(4);
  ASSERT_EQ(sent<intent::ReadLog>().size(), 1u);
  EXPECT_EQ(sent<intent::ReadLog>()[0].source, Source::crash("crash-b.txt"));
}

TEST_F(DiagnosticsTab, OnlyTheAnswerForTheChosenLogIsShownAndAFailureSaysWhy) {
  give_logs(std::nullopt, {{.name = "a.log"}, {.name = "b.log"}});
  page_.choose_log(Source::log("a.log"), nullptr);
  page_.choose_log(Source::log("b.log"), nullptr);
  // The answer for a.log comes after b.log was chosen, so the page must go on waiting for b.log.
  page_.log_arrived(Source::log("a.log"), std::string("text of a"));
  EXPECT_TRUE(std::holds_alternative<logs::read::Reading>(page_.log_read()->state));
  page_.log_arrived(Source::log("b.log"), std::string("text of b"));
  EXPECT_EQ(text(), "text of b");

  page_.choose_log(Source::log("a.log"), nullptr);
  page_.log_arrived(Source::log("a.log"), std::unexpected(std::string("too large")));
  draw();
  EXPECT_TRUE(shows("Couldn't read this log"));
  EXPECT_NE(key("log-read-error"), nullptr);
  // Reads of a, b and a again: going back to a log asks for it anew.
  EXPECT_EQ(sent<intent::ReadLog>().size(), 3u);
}

TEST(LogFilter, LevelsAreASetCrashReportsIgnoreThemAndSearchIgnoresCaseAndBlanks) {
  const auto lines = tervane_core::diagnostics::problems::log_lines(sample_log);
  using logs::Levels;
  struct Case {
    std::string_view search;
    Levels levels;
    bool crash;
    std::size_t kept;
  };
  // With no level set a log keeps 0 of its 5 lines, but a crash report keeps all 5. " ERROR "
  // keeps 2, the ERROR line and the WARN line that says "Error". "frame" with only Info keeps 0,
  // because the frame line counts as an Error line.
  const std::vector<Case> cases = {
      {"", logs::all_levels, false, 5},
      {"", 0, false, 0},
      {"", 0, true, 5},
      {"", logs::bit(logs::LogLevel::Error), false, 2},  // the frame line takes the level above
      {"", logs::bit(logs::LogLevel::Debug) | logs::bit(logs::LogLevel::Warn), false, 2},
      {" ERROR ", logs::all_levels, false, 2},
      {"   ", logs::all_levels, false, 5},
      {"frame", logs::bit(logs::LogLevel::Info), false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logs::filtered_lines(lines, c.search, c.levels, c.crash).size(), c.kept)
        << "'" << c.search << "' levels " << int(c.levels) << " crash " << c.crash;
  }
}

TEST(LogFilter, TheCacheKeepsWhatTheRuleKeepsAndFiltersAgainOnlyOnAChange) {
  // The Kelvin sign takes three bytes but its lower case is the one-byte letter "k", so a search
  // for "k" has to find it although the lengths differ. The last line holds its match twice and
  // must still be kept once.
  const auto text = std::make_shared<const std::string>(std::string(sample_log) +
                                                        "\n[12:00:04] [main/INFO]: 5 \xE2\x84\xAA in Kelvin\n"
                                                        "[12:00:05] [main/INFO]: ERROR at the end ERROR");
  const auto lines = tervane_core::diagnostics::problems::log_lines(*text);
  logs::LineCache cache;
  // "soon\n[" occurs in the whole text but across a line end, so it must match no line. That
  // catches a cache which searches the text in one piece and forgets the line bounds.
  const std::vector<std::string_view> searches = {"", "error", " ERROR ", "kelvin", "k", "\xE2\x84\xAA", "soon\n[",
                                                  "noise", "0]", "\u00E9", "end error"};
  for (const auto search : searches) {
    for (const logs::Levels levels : {logs::all_levels, logs::bit(logs::LogLevel::Info)}) {
      const auto rows = cache.rows(text, search, levels, false);
      // The plain line-by-line filter is the reference that the faster cache has to agree with.
      const auto expected = logs::filtered_lines(lines, search, levels, false);
      EXPECT_EQ(rows->lines.copy(), expected) << "'" << search << "' levels " << int(levels);
      // Without lines there is no widest one to compare.
      if (!expected.empty()) {
        EXPECT_EQ(rows->widest, logs::widest_line(expected)) << search;
      }
    }
  }
  const auto once = cache.rows(text, "error", logs::all_levels, false);
  EXPECT_EQ(cache.rows(text, " error ", logs::all_levels, false), once);  // the same rows, not filtered again
  // The same characters in a new string object count as a change, so the rows are built again.
  EXPECT_NE(cache.rows(std::make_shared<const std::string>(*text), "error", logs::all_levels, false), once);
}

TEST(LogFilter, TheFoldedSearchFindsWhatALowerCasedSearchFinds) {
  // Matches at the edges of the sixteen-byte blocks, at the very end, and near bytes that
  // only look like letters with the case bit set ('@' and '`', 0xC1 and 0xE1).
  std::string text;
  for (int i = 0; i < 70; ++i) text += static_cast<char>("abXY@`\xC1\xE1-_"[i % 10]);
  // "MIXIN" at 14 covers bytes 14 to 18 and so crosses the block edge at 16; "mixin" at 31 crosses
  // the one at 32, and "@`X" at 47 the one at 48. "END" takes the last three of the 70 bytes.
  const std::vector<std::pair<std::size_t, std::string>> placed = {
      {0, "MiXin"}, {14, "MIXIN"}, {31, "mixin"}, {47, "@`X"}, {62, "Ab"}, {text.size() - 3, "END"}};
  for (const auto& [at, word] : placed) text.replace(at, word.size(), word);
  std::string lowered = text;
  // Only A to Z are lowered, so byte 0xC1 must not be found by a search for 0xE1. An ordinary find
  // in this copy gives the expected position.
  for (char& c : lowered) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const std::string_view wanted : {"mixin", "@`x", "`", "@", "ab", "end", "d", "y@`", "\xe1", "zz", "xin@"}) {
    // Steps of 7 start the search at varied offsets within a block: 0, 7, 14, then 21, which is 5
    // bytes into the second.
    for (std::size_t from = 0; from < text.size(); from += 7) {
      EXPECT_EQ(logs::find_folded(text, from, wanted), lowered.find(wanted, from)) << wanted << " from " << from;
    }
  }
  // Here and in the next check the wanted text is longer than what is left, which must give npos
  // and not a read past the end.
  EXPECT_EQ(logs::find_folded("ab", 0, "abc"), std::string_view::npos);
  EXPECT_EQ(logs::find_folded("abc", 2, "bc"), std::string_view::npos);
}

TEST(LogFilter, TheWidestLineCountsCharactersAndTheLaterOfEqualOnesWins) {
  const auto lines = tervane_core::diagnostics::problems::log_lines("abcd\n\u00E9\u00E9\u00E9\nxyzw\nab");
  // "abcd" and "xyzw" both have 4 characters, so the later one, at index 2, wins.
  EXPECT_EQ(logs::widest_line(lines), 2u);  // "ééé" has more bytes but fewer characters
  // 0 is also the index of a first line, so a caller has to check for an empty list before using
  // it.
  EXPECT_EQ(logs::widest_line({}), 0u);
}

TEST_F(DiagnosticsTab, ClearedLevelsHideALogButNotACrashReportWhoseLevelChoiceIsOff) {
  give_logs(sample_log, {}, {{.name = "crash.txt"}});
  page_.set_log_levels(0);
  draw();
  EXPECT_TRUE(shows("No matching log lines"));
  EXPECT_FALSE(key("instance-log-levels")->spec().is_disabled);
  // With every line hidden, copying reports false and posts a toast saying why.
  EXPECT_FALSE(page_.copy_log());
  EXPECT_EQ(toasts(), std::vector<std::string>{"No log lines to copy"});

  page_.choose_log(Source::crash("crash.txt"), nullptr);
  page_.crash_arrived("crash.txt", InstanceDetailView::Findings{"a\nb\nc", {}});
  draw();
  // The levels are still all cleared, yet the three lines "a", "b" and "c" show, as a crash report
  // ignores them.
  EXPECT_TRUE(shows("3 lines"));
  EXPECT_TRUE(key("instance-log-levels")->spec().is_disabled);
  auto* list = drawn_->findChild<LogList*>(QStringLiteral("instance-log-lines"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->model()->rowCount(), 3);
}

TEST_F(DiagnosticsTab, CopyTakesTheShownLinesAndTheListIsAsWideAsTheWidestOne) {
  give_logs(sample_log);
  page_.set_log_search("error");
  EXPECT_TRUE(page_.copy_log());
  // Only the two matching lines are copied, joined by a newline with none at the end.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "[12:00:01] [main/WARN]: Mixin Error soon\n[12:00:02] [main/ERROR]: It broke");
  EXPECT_EQ(toasts(), std::vector<std::string>{"Log copied"});

  page_.set_log_search("");
  draw();
  auto* list = drawn_->findChild<LogList*>(QStringLiteral("instance-log-lines"));
  ASSERT_NE(list, nullptr);
  // Must be the same font and size as the list's own, or the widths cannot be compared.
  const QFontMetrics metrics(kit::mono_font(kit::rem(0.75f)));
  // The WARN line is the longest with 40 characters; the ERROR line has 33. The list may be wider
  // than the text but not narrower.
  EXPECT_GE(list->content_width(), metrics.horizontalAdvance(QStringLiteral("[12:00:01] [main/WARN]: Mixin Error soon")));
}

TEST_F(DiagnosticsTab, AWheelStepUpStopsFollowingAndGoToBottomResumes) {
  give_logs("old");
  std::vector<std::string> lines(100, "line");
  page_.game_output(lines, 5);
  draw();
  EXPECT_TRUE(page_.following());
  // The key is offered only once following has stopped.
  EXPECT_EQ(key("instance-log-bottom"), nullptr);
  auto* list = drawn_->findChild<LogList*>(QStringLiteral("instance-log-lines"));
  ASSERT_NE(list, nullptr);
  // An angle delta of 120 is one notch of a usual wheel, and a positive value turns up, away from
  // the newest lines.
  QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  // Sent to the viewport, since that is where a scroll area receives its wheel events.
  QApplication::sendEvent(list->viewport(), &up);
  EXPECT_FALSE(page_.following());
  page_.game_output(lines, 5);  // more output does not bring following back
  draw();
  ASSERT_NE(key("instance-log-bottom"), nullptr);
  key("instance-log-bottom")->click();
  EXPECT_TRUE(page_.following());
}

TEST_F(DiagnosticsTab, ExportSendsTheWholeTextOfTheSourceItCameFrom) {
  give_logs("latest text");
  // The search hides every line, which shows that export takes the text as a whole and not the
  // filtered rows.
  page_.set_log_search("nothing matches");
  page_.export_log(nullptr);
  page_.game_output({"a", "b"}, 5);
  page_.export_log(nullptr);
  const auto exports = sent<intent::ExportLogs>();
  ASSERT_EQ(exports.size(), 2u);
  // The live entry was chosen, but without a running game its text is the latest log's, so the
  // request names that source.
  EXPECT_EQ(exports[0].source, Source::latest());
  EXPECT_EQ(exports[0].text, "latest text");
  EXPECT_EQ(exports[1].source, Source::live());
  EXPECT_EQ(exports[1].text, "a\nb");
}

TEST_F(DiagnosticsTab, AnAnalysisShowsOnlyItsOwnAnswerWhileItsDialogIsOpen) {
  give_logs("latest", {{.name = "tervane-output.log"}}, {{.name = "crash.txt"}});
  const auto first = page_.open_log_analysis(nullptr);
  ASSERT_TRUE(first);
  // Closed before the answer comes, so the answer must not bring the analysis back.
  page_.close_log_analysis(*first);
  page_.log_analysis_arrived(*first, InstanceDetailView::Findings{"snap", {}});
  EXPECT_FALSE(page_.log_analysis());

  page_.choose_log(Source::crash("crash.txt"), nullptr);
  page_.crash_arrived("crash.txt", InstanceDetailView::Findings{"boom", {}});
  const auto second = page_.open_log_analysis(nullptr);
  const auto third = page_.open_log_analysis(nullptr);
  ASSERT_TRUE(second && third);
  page_.close_log_analysis(*second);  // the replaced dialog going away leaves the newer one
  page_.log_analysis_arrived(*third, InstanceDetailView::Findings{"snap", {}});
  // The replaced request answers last; its "old" snapshot and its finding must not overwrite the
  // newer answer.
  page_.log_analysis_arrived(*second, InstanceDetailView::Findings{"old", {finding_of("x", "t", "a", "")}});
  ASSERT_TRUE(page_.log_analysis());
  EXPECT_EQ(page_.log_analysis()->label, "Crash report \u00B7 crash.txt");
  const auto& ready = std::get<logs::analysis::Ready>(page_.log_analysis()->state);
  EXPECT_EQ(ready.snapshot, "snap");
  const auto asked = sent<intent::AnalyzeLog>();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_FALSE(asked[0].crash);
  EXPECT_TRUE(asked[2].crash);
  // A crash analysis sends the text of the chosen report, and its serial is the number that
  // open_log_analysis returned.
  EXPECT_EQ(asked[2].text, "boom");
  EXPECT_EQ(asked[2].serial, *third);

  // The launch output gets a caption before its name, another log its bare name, and the live
  // source the latest log's label.
  EXPECT_EQ(logs::analysis_label(Source::log("tervane-output.log"), false), "Last launch output \u00B7 tervane-output.log");
  EXPECT_EQ(logs::analysis_label(Source::log("other.log"), false), "other.log");
  EXPECT_EQ(logs::analysis_label(Source::live(), false), "Latest log \u00B7 latest.log");
}

TEST(AnalysisReport, NoFindingsAndFindingsWithAndWithoutEvidenceHaveTheirShape) {
  i18n::apply_language(i18n::Language::English);
  EXPECT_EQ(logs::report_text("latest.log", "SNAP", {}),
            "Source: latest.log\nNo known crash cause was recognized\n\nLog snapshot (redacted):\nSNAP");
  // The second finding has no evidence, so its block ends after the advice without a blank line in
  // its place.
  const std::vector<Finding> found = {finding_of("p", "T1", "A1", "E1"), finding_of("p", "T2", "A2", "")};
  EXPECT_EQ(logs::report_text("x", "S", found), "Source: x\n\nT1\nA1\nE1\n\nT2\nA2\n\nLog snapshot (redacted):\nS");
  // These tests run without the fixture, so they restore the language themselves.
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

TEST_F(DiagnosticsTab, TheDialogDrawsTheAnswerAndForgetsTheAnalysisWhenClosed) {
  give_logs("latest");
  const auto request = page_.open_log_analysis(&window_);
  ASSERT_TRUE(request);
  QWidget* dialog = analysis::open_dialog(page_, &window_);
  ASSERT_NE(dialog, nullptr);
  // Rows taken out by a redraw are only deleted later, and until then their labels are still found
  // here. The helper can prove that new words are there, but not that old ones have gone.
  auto said = [&](std::string_view words) {
    const auto all = dialog->findChildren<QLabel*>();
    return std::ranges::any_of(all, [&](QLabel* label) { return label->text() == QString::fromUtf8(words); });
  };
  EXPECT_TRUE(said("Analyzing\u2026"));
  EXPECT_FALSE(dialog->findChild<key::KeyButton*>(QStringLiteral("log-analysis-copy"))->isEnabled());
  page_.log_analysis_arrived(*request, InstanceDetailView::Findings{"snap", {finding_of("p", "T", "A", ""),
                                                                              finding_of("p", "U", "B", "ev")}});
  EXPECT_TRUE(said("T") && said("U"));
  // The first finding has empty evidence and gets no box; the second keeps its own index, 1.
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("log-analysis-evidence-0")), nullptr);
  EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("log-analysis-evidence-1")), nullptr);
  EXPECT_TRUE(dialog->findChild<key::KeyButton*>(QStringLiteral("log-analysis-copy"))->isEnabled());

  // The argument names the plug-ins that remain, and "p", which made both findings, is not among
  // them.
  page_.plugins_changed({"another"});  // the plug-in went: its findings go with it
  EXPECT_TRUE(std::get<logs::analysis::Ready>(page_.log_analysis()->state).findings.empty());
  // Runs the destructor at once, which closes the analysis on the page, so the next check needs no
  // event loop.
  delete dialog;
  EXPECT_FALSE(page_.log_analysis());
}

TEST_F(DiagnosticsTab, TheDialogAreaShowsAShortAnswerWholeAndScrollsPast320Px) {
  give_logs("latest");
  // The heights checked below come from real layout, so the window has to be visible.
  window_.show();
  const auto request = page_.open_log_analysis(&window_);
  ASSERT_TRUE(request);
  QWidget* dialog = analysis::open_dialog(page_, &window_);
  ASSERT_NE(dialog, nullptr);
  auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("log-analysis-content"));
  ASSERT_NE(area, nullptr);
  // The resize after an answer goes through posted layout events, so heights are read only once
  // these have run.
  auto settle = [&] {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  // Two findings with evidence of several lines: more than the old sum of guesses allowed.
  const std::string evidence = "at net.minecraft.A\nat net.minecraft.B\nat net.minecraft.C\nat net.minecraft.D";
  page_.log_analysis_arrived(*request, InstanceDetailView::Findings{
                                           "snap", {finding_of("p", "Mixin failed", "Remove the mod that broke.", evidence),
                                                    finding_of("p", "Out of memory", "Give the game more memory.", "")}});
  settle();
  EXPECT_GT(area->height(), 130);
  // A scroll bar maximum of 0 means there is nothing to scroll to.
  EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "a short answer is shown whole";

  std::vector<Finding> many;
  many.reserve(12);
  for (int i = 0; i < 12; ++i) many.push_back(finding_of("p", "Finding " + std::to_string(i), "Advice", evidence));
  // A new request needs a dialog of its own; the first one is bound to the old number and will not
  // show this answer.
  const auto second = page_.open_log_analysis(&window_);
  ASSERT_TRUE(second);
  dialog = analysis::open_dialog(page_, &window_);
  ASSERT_NE(dialog, nullptr);
  page_.log_analysis_arrived(*second, InstanceDetailView::Findings{"snap", many});
  settle();
  // Looked up again in the second dialog, as the old pointer leads to the first dialog's area.
  area = dialog->findChild<QScrollArea*>(QStringLiteral("log-analysis-content"));
  ASSERT_NE(area, nullptr);
  // 320 is the area's height limit; twelve findings with four lines of evidence each need more, so
  // the rest scrolls.
  EXPECT_EQ(area->height(), 320);
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
}

TEST(FilesPart, PlacesParentsAndSearch) {
  i18n::apply_language(i18n::Language::English);
  EXPECT_EQ(files::place_text(""), "Game folder");
  EXPECT_EQ(files::place_text("logs/old"), "Game folder / logs / old");
  EXPECT_EQ(files::parent_folder("logs/old"), "logs");
  // The empty string stands for the game folder itself, so the parent of a top folder is empty,
  // and paths built from it have no leading slash.
  EXPECT_EQ(files::parent_folder("logs"), "");
  EXPECT_EQ(files::entry_path("", "a"), "a");
  EXPECT_EQ(files::entry_path("logs", "a"), "logs/a");
  const std::vector<FileEntry> entries = {{.name = "latest.log"}, {.name = "Options.txt"}};
  EXPECT_EQ(files::matching(entries, "   ").size(), 2u);
  // " LOG " is trimmed and matched in any case, so it finds latest.log but not Options.txt.
  ASSERT_EQ(files::matching(entries, " LOG ").size(), 1u);
  EXPECT_EQ(files::matching(entries, "LOG")[0]->name, "latest.log");
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

TEST_F(DiagnosticsTab, TheFilesHeaderGoesUpFromSubfoldersAndOneListingIsAskedAtATime) {
  page_.diagnostics_view = 2;
  page_.arrived(arrived::Files{.folder = std::string(), .files = {{.name = "logs", .is_dir = true}}});
  draw();
  // The game folder is the top, so there is nothing to go up to.
  EXPECT_EQ(key("instance-files-up"), nullptr);
  EXPECT_TRUE(shows("Game folder"));
  key(QStringLiteral("file-open-0"))->click();
  // The first click's listing has not been answered, so the second must send nothing.
  key(QStringLiteral("file-open-0"))->click();
  ASSERT_EQ(sent<intent::OpenFolder>().size(), 1u);
  EXPECT_EQ(sent<intent::OpenFolder>()[0].folder, "logs");

  // This listing ends the wait, so the up key below may ask again.
  page_.arrived(arrived::Files{.folder = std::string("logs/old"), .files = {}});
  draw();
  EXPECT_TRUE(shows("Game folder / logs / old"));
  EXPECT_TRUE(shows("This folder is empty"));
  key("instance-files-up")->click();
  ASSERT_EQ(sent<intent::OpenFolder>().size(), 2u);
  EXPECT_EQ(sent<intent::OpenFolder>()[1].folder, "logs");
}

TEST(CrashForSession, TheReportNearestTheEndWithinTwoMinutesWins) {
  const std::uint64_t start = at_eleven;
  const std::uint64_t end = start + 3600;
  // Measured from the end, "late" is 121 s away and past the limit of 120, "near" 119 s and
  // "before" 60 s. "early" was written before the session began. "before" wins with index 2.
  const std::vector<CrashReport> reports = {{.name = "late", .modified = end + 121},
                                            {.name = "near", .modified = end + 119},
                                            {.name = "before", .modified = end - 60},
                                            {.name = "early", .modified = start - 1}};
  EXPECT_EQ(helpers::crash_for_session(reports, start, end), 2u);
  // Only "late" is left in this span, so there is no match at all.
  EXPECT_EQ(helpers::crash_for_session(std::span(reports).first(1), start, end), std::nullopt);
  const std::vector<CrashReport> tie = {{.name = "a", .modified = end - 5}, {.name = "b", .modified = end + 5}};
  // Both are 5 s from the end; on a tie the first in the list wins.
  EXPECT_EQ(helpers::crash_for_session(tie, start, end), 0u);
  // The sum would pass the largest 64-bit value, so the end stops there and does not wrap round to
  // a small time.
  EXPECT_EQ(helpers::session_end(~std::uint64_t{0} - 1, 5), ~std::uint64_t{0});
}

TEST_F(DiagnosticsTab, ASessionsCrashOpensOnceTheLogsArriveAndALateReportIsIgnored) {
  page_.inspect_session(at_eleven, 3600, nullptr);
  // The logs are not loaded yet, so the page asks for that section first and remembers the
  // session.
  ASSERT_EQ(sent<intent::LoadSection>().size(), 1u);
  EXPECT_EQ(sent<intent::LoadSection>()[0].section, Section::Logs);
  EXPECT_TRUE(sent<intent::OpenCrash>().empty());
  // Written at 3540 s of a 3600 s session, 60 s before its end and so within the two minutes.
  give_logs(std::nullopt, {}, {{.name = "crash-new.txt", .modified = at_eleven + 3540}});
  // The remembered session is resolved here, before a draw, not at the moment the logs arrive.
  before_drawing(page_, nullptr);
  ASSERT_EQ(sent<intent::OpenCrash>().size(), 1u);
  EXPECT_EQ(sent<intent::OpenCrash>()[0].file, "crash-new.txt");
  EXPECT_EQ(page_.diagnostics_view, 1u);
  // The request is used up, so the next draw does not open the report again.
  EXPECT_FALSE(page_.crash_request());

  page_.choose_log(Source::live(), nullptr);
  // The user has moved on to the live entry, so the report's late text must not replace it.
  page_.crash_arrived("crash-new.txt", InstanceDetailView::Findings{"late", {}});
  EXPECT_FALSE(page_.log_read());
}

TEST_F(DiagnosticsTab, WithoutAReportTheLatestSessionOfAStoppedGameOpensTheLaunchOutput) {
  tervane_core::instances::HistoryRead history;
  // One crashed session of 30 s is the newest in the history, which is what allows the fallback to
  // the launch output.
  history.events.emplace_back(tervane_core::instances::SessionEvent{
      .started = at_eleven, .seconds = 30, .exit_code = 1, .outcome = tervane_core::instances::SessionOutcome::Crashed});
  page_.arrived(arrived::History{.read = history});
  // There is no crash report, only an output file written 1 s after the session's end.
  give_logs(std::nullopt, {{.name = "tervane-output.log", .modified = at_eleven + 31}});
  page_.inspect_session(at_eleven, 30, nullptr);
  ASSERT_EQ(sent<intent::ReadLog>().size(), 1u);
  EXPECT_EQ(sent<intent::ReadLog>()[0].source, Source::log("tervane-output.log"));
  page_.inspect_session(at_eleven - 100, 30, nullptr);  // an older session: nothing to show
  // The count stays at 1 because the output file belongs to the newest session, not to one that
  // started 100 s earlier.
  EXPECT_EQ(sent<intent::ReadLog>().size(), 1u);
}

}  // namespace
}  // namespace tervane_ui::instance_detail::diagnostics
// NOLINTEND(bugprone-unchecked-optional-access)
