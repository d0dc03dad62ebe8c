/*
 * Checks the parts that pages are built from: labels, menus, rows, cards, link checks, click
 * handlers, entrances and scroll frames. Widget tests build one piece, look up its parts by object
 * name and compare texts, tooltips or presence; pure functions are run through tables of cases.
 * Many clicks call the stored handler directly instead of sending a mouse event. Posted toasts,
 * the address opener, played entrances, remembered offsets and the motion preference outlive a
 * single widget, so the tests that use them clear them first or put them back at the end.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

#include <gtest/gtest.h>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/faceplate.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/plain_text_test_support.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::kit {
namespace {

KitColors colors() { return Body::of(theme::spec::Tone::Light); }

// Menu entries take their action through a shared holder; layout tests need one that exists but is
// not run.
std::shared_ptr<std::function<void()>> noop() {
  return std::make_shared<std::function<void()>>([] {});
}

// Numbers are padded to two digits and never cut: 7 reads "07", 0 reads "00", and 100 keeps its
// three.
TEST(SilkLabel, NumbersHaveAtLeastTwoDigits) {
  testing::test_app();
  struct Case {
    std::uint64_t number;
    const char* shown;
  } cases[] = {{7, "07"}, {12, "12"}, {100, "100"}, {0, "00"}};
  for (const Case& c : cases) {
    EXPECT_EQ(silk_number(c.number), c.shown);
    std::unique_ptr<QWidget> label(silk_label("Java", c.number, colors()));
    auto* digits = label->findChild<QLabel*>("silk-number");
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->text().toStdString(), c.shown);
  }
  // No number is not the same as zero: zero draws "00", while nullopt builds no number label at
  // all.
  std::unique_ptr<QWidget> bare(silk_label("Java runtimes", std::nullopt, colors()));
  EXPECT_EQ(bare->findChild<QLabel*>("silk-number"), nullptr);
  EXPECT_EQ(bare->findChild<QLabel*>("silk-caption")->text(), "Java runtimes");  // no case change
}

// Dangerous entries move behind the others, each group keeping its given order. In the last case x
// and y (0, 1) follow a and b (2, 3), which gives 2, 3, 0, 1, with the separator before 0, the
// first dangerous line. A separator needs something above it, so the first line has none, even if
// its entry asks for one.
TEST(MenuLayout, DangerousLastWithOneSeparatorWhereTheRuleSaysSo) {
  auto entry = [](const char* label, bool separated, bool dangerous) {
    return MenuEntry(noop(), label, std::nullopt, separated, dangerous);
  };
  struct Case {
    const char* what;
    std::vector<MenuEntry> entries;
    // Each line is an index into `entries`, then whether a separator stands before it.
    std::vector<MenuLine> lines;
  } cases[] = {
      {"only dangerous entries", {entry("a", false, true), entry("b", false, true)}, {{0, false}, {1, false}}},
      {"a separated first entry", {entry("a", true, false), entry("b", false, false)}, {{0, false}, {1, false}}},
      {"separated and the first dangerous one",
       {entry("a", false, false), entry("b", true, true)},
       {{0, false}, {1, true}}},
      {"dangerous given first move last in order",
       {entry("x", false, true), entry("y", false, true), entry("a", false, false), entry("b", false, false)},
       {{2, false}, {3, false}, {0, true}, {1, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_layout(c.entries), c.lines) << c.what;
}

TEST(MenuLayout, FilledMenuIsWideDisablesAndMarksDanger) {
  testing::test_app();
  int ran = 0;
  // The dangerous entry is given first on purpose, so the order checked below can only come from
  // the layout rule.
  std::vector<MenuEntry> entries{
      MenuEntry(std::make_shared<std::function<void()>>([&] { ++ran; }), "Delete…", std::nullopt, false, true),
      MenuEntry(std::make_shared<std::function<void()>>([&] { ++ran; }), "Convert", "Choose a schematic first", false,
                false, true),
  };
  QMenu menu;
  fill_menu(menu, entries);
  EXPECT_GE(menu.minimumWidth(), 180);
  auto actions = menu.actions();
  // Two entries make three actions: "Convert", the separator, then "Delete…".
  ASSERT_EQ(actions.size(), 3);
  EXPECT_FALSE(actions[0]->isEnabled());
  EXPECT_EQ(actions[0]->toolTip(), "Choose a schematic first");
  actions[0]->trigger();  // a disabled action does not fire
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_TRUE(actions[2]->isEnabled());
  // The danger entry keeps keyboard navigation: it is an ordinary action of the menu.
  menu.setActiveAction(actions[2]);
  EXPECT_EQ(menu.activeAction(), actions[2]);
}

TEST(PageActions, EmptyDrawsNothingAndEntriesAloneDrawTheMoreKey) {
  testing::test_app();
  PageActions none;
  EXPECT_EQ(none.render(), nullptr);
  // With entries but no leading keys, the one key left opens the menu, and its id is `more_id`
  // with "-0" appended.
  PageActions menu_only{
      .first = {}, .second = {}, .entries = {MenuEntry("Import", [] {})}, .more_id = "live-library-actions"};
  auto keys = menu_only.keys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].id, "live-library-actions-0");
  EXPECT_EQ(keys[0].icon_name, assets::UiIcon::Ellipsis);
  EXPECT_EQ(keys[0].face_kind, key::KeyFace::Black);
  EXPECT_TRUE(keys[0].menu);
  PageActions two{
      .first = key::KeySpec("live-import"), .second = key::KeySpec("live-new"), .entries = {}, .more_id = "x"};
  EXPECT_EQ(two.keys().size(), 2u);  // no entries, no more key
}

// A missing total leaves the second part empty, while a total of zero is still written as "/0".
// The count is not limited by the total: 3 of 0 stays "3" and "/0".
TEST(CountOf, CountAndTotal) {
  struct Case {
    std::uint64_t count;
    std::optional<std::uint64_t> total;
    const char* first;
    const char* second;
  } cases[] = {{12, 20, "12", "/20"}, {12, std::nullopt, "12", ""}, {3, 0, "3", "/0"}, {0, 0, "0", "/0"}};
  for (const Case& c : cases) {
    auto [count, total] = count_parts(c.count, c.total);
    EXPECT_EQ(count, c.first);
    EXPECT_EQ(total, c.second);
  }
}

// The pings sit in pairs on either side of each limit: 149 and 150, 299 and 300, 599 and 600, 999
// and 1000. A limit belongs to the weaker side, so 150 already has four bars, and even 60000 keeps
// one.
TEST(Signal, BarsByPing) {
  struct Case {
    std::uint64_t ping;
    int bars;
  } cases[] = {{0, 5}, {149, 5}, {150, 4}, {299, 4}, {300, 3}, {599, 3}, {600, 2}, {999, 2}, {1000, 1}, {60000, 1}};
  for (const Case& c : cases) EXPECT_EQ(signal_bars(c.ping), c.bars) << c.ping;
  testing::test_app();
  // The first argument ends up in the object name, the second is the ping in milliseconds shown by
  // the tooltip.
  Signal bars(3, 149, colors());
  EXPECT_EQ(bars.objectName(), "server-signal-3");
  EXPECT_EQ(bars.toolTip(), "149 ms");
}

TEST(Item, LinesAppearOnlyWithTheirContent) {
  testing::test_app();
  std::unique_ptr<QWidget> bare(Item("Survival").render(colors()));
  EXPECT_EQ(bare->findChild<QWidget*>("item-tags"), nullptr);
  EXPECT_EQ(bare->findChild<QWidget*>("item-readings"), nullptr);
  EXPECT_EQ(bare->findChild<QWidget*>("status"), nullptr);
  // A note and a status bring in the tags line; a reading, checked next, brings in a line of its
  // own.
  std::unique_ptr<QWidget> noted(Item("Survival").note("2 h ago").status("Damaged", Tone::Fault).render(colors()));
  ASSERT_NE(noted->findChild<QWidget*>("item-tags"), nullptr);
  EXPECT_NE(noted->findChild<QWidget*>("item-note"), nullptr);
  EXPECT_NE(noted->findChild<QWidget*>("status"), nullptr);
  std::unique_ptr<QWidget> read(Item("Server").reading(reading("12 ms", colors())).render(colors()));
  EXPECT_NE(read->findChild<QWidget*>("item-readings"), nullptr);
  KitColors c = colors();
  // Only a fault is coloured as danger; idle text is muted and live text uses the ordinary ink.
  EXPECT_EQ(status_text_color(Tone::Idle, c), c.muted);
  EXPECT_EQ(status_text_color(Tone::Fault, c), c.danger_text);
  EXPECT_EQ(status_text_color(Tone::Live, c), c.ink);
}

TEST(SwapIn, TheNewWidgetTakesTheOldPlaceAndTheOldGoesOnceTheLoopRuns) {
  testing::test_app();
  QWidget page;
  auto* layout = new QVBoxLayout(&page);
  layout->addWidget(new QLabel("below"));
  auto* first = new QLabel("first");
  // With no old widget to replace, the new one goes to the top, above "below".
  swap_in(*layout, nullptr, first);
  EXPECT_EQ(layout->indexOf(first), 0);
  // The QPointer turns null when the label is deleted, so the test can tell a hidden label from a
  // gone one.
  QPointer<QLabel> old(first);
  auto* second = new QLabel("second");
  swap_in(*layout, first, second);
  // The old label leaves the layout at once, though the object still lives: only "second" and
  // "below" are counted.
  EXPECT_EQ(layout->count(), 2);
  EXPECT_EQ(layout->indexOf(second), 0);
  EXPECT_EQ(layout->indexOf(first), -1);
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->isHidden());  // not drawn under its successor while it waits
  // No event loop runs here, so the deferred deletion has to be delivered by hand, asking for that
  // event type explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
}

TEST(Rows, RowFrameSlotsAndFaceplateHead) {
  testing::test_app();
  std::unique_ptr<QWidget> plain(value_row("memory", "Memory", std::nullopt, "4096 MB", nullptr, colors()));
  // Without help text or a trailing widget the row leaves those slots out altogether, so a lookup
  // by name finds nothing.
  EXPECT_EQ(plain->findChild<key::KeyButton*>("info"), nullptr);
  EXPECT_EQ(plain->findChild<QWidget*>("row-trailing"), nullptr);
  std::unique_ptr<QWidget> full(value_row("memory", "Memory", "How much", "4096 MB", new QLabel("x"), colors()));
  EXPECT_NE(full->findChild<key::KeyButton*>("info"), nullptr);
  EXPECT_NE(full->findChild<QWidget*>("row-trailing"), nullptr);
  std::unique_ptr<QWidget> head(faceplate_head("A very long modpack name that will not fit", "modpack", colors()));
  // The side caption is put in capitals here, unlike the silk label's caption, which keeps its
  // case.
  EXPECT_EQ(head->findChild<QLabel*>("faceplate-side")->text(), "MODPACK");
  EXPECT_TRUE(head->findChild<QLabel*>("faceplate-title")->text().endsWith(QChar(0x2026)));
}

TEST(Rows, MiddleLineKeepsBothEnds) {
  testing::test_app();
  // Where a line is cut depends on the width of its glyphs, so the fonts are registered before
  // anything is measured.
  assets::register_fonts();
  MiddleLine line("path", "/home/player/.local/share/Tervanex/games/survival/mods", mono_font(12), colors().muted);
  // At 150 pixels the middle gives way to an ellipsis (U+2026), keeping the start and the end of
  // the path; at 2000 the whole text fits. The tooltip holds the full path in either case.
  QString shown = line.shown(150);
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_TRUE(shown.startsWith("/h"));
  EXPECT_TRUE(shown.endsWith("ds"));
  EXPECT_EQ(line.toolTip().toStdString(), line.text());
  EXPECT_EQ(line.shown(2000).toStdString(), line.text());
}

// Names from outside (a modpack's, a mod file's, a folder's) may look like markup, and a tooltip
// draws markup: each tooltip reads as the name is written.
TEST(Tooltips, NamesThatLookLikeMarkupReadAsWritten) {
  testing::test_app();
  assets::register_fonts();
  // Covers whole tags, an image tag with quotes, text that is already escaped and must not be
  // decoded, a bare ampersand with an unclosed tag, and a plain name that must come through
  // unchanged.
  const char* names[] = {"<b>Sky</b> Pack", "<img src=\"file:///etc/hosts\"> Pack", "&lt;i&gt; Pack", "Tom & Jerry <i>",
                         "Plain Pack"};
  // Makes each line too long for its room, so the name is cut and the tooltip has to carry it.
  const std::string tail = " with a tail far too long for the room it is given";
  for (const std::string name : names) {
    std::unique_ptr<QWidget> head(faceplate_head(name, "modpack", colors()));
    EXPECT_EQ(testing::read_in_tooltip(head->findChild<QLabel*>("faceplate-title")->toolTip()).toStdString(), name);
    MiddleLine line("path", "/games/" + name, mono_font(12), colors().muted);
    EXPECT_EQ(testing::read_in_tooltip(line.toolTip()).toStdString(), "/games/" + name);
    std::unique_ptr<QWidget> item(Item("Survival").note(name + tail).render(colors()));
    EXPECT_EQ(testing::read_in_tooltip(item->findChild<QLabel*>("item-note")->toolTip()).toStdString(), name + tail);
    ElidedLine cut(name + tail, ui_font(12), colors().ink);
    cut.resize(60, 20);
    cut.grab();  // the tooltip is set when the line is drawn cut short
    EXPECT_EQ(testing::read_in_tooltip(cut.toolTip()).toStdString(), name + tail);
    key::KeyButton info_key(info("info", name));  // a plug-in's help for one of its settings
    EXPECT_EQ(testing::read_in_tooltip(info_key.toolTip()).toStdString(), name);
    // The accessible name is compared directly, without reading it as a tooltip: it has to hold
    // the name itself, with no escaping.
    EXPECT_EQ(info_key.accessibleName().toStdString(), name);
  }
}

TEST(Rows, PathRowCopiesExactlyThePathAndPostsTheToast) {
  testing::test_app();
  // The toast queue is shared by the whole process; leftovers from another test would break the
  // count of one below.
  toast::posted().take_all();
  // The space and the quotes show that the path is copied raw, with no quoting or escaping added.
  const std::string path = "/tmp/games/a b/\"quoted\"";
  std::unique_ptr<QWidget> row(path_row("java-0", "Java", std::nullopt, path, nullptr, colors()));
  auto* copy = row->findChild<key::KeyButton*>("copy");
  ASSERT_NE(copy, nullptr);
  copy->spec().click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), path);
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0], toast::Toast::success(std::string(i18n::text("common-path-copied"))));
}

struct LiveIntent {
  std::uint8_t kind = 0;
  std::uint64_t task = 0;
  bool operator==(const LiveIntent&) const = default;
};

// The handler keeps its own intent and hands out copies. The receiver zeroes `task` after the
// first click, yet the second click must still deliver 42.
TEST(Handlers, IntentSenderSendsAFreshEqualCopyEachClick) {
  std::vector<LiveIntent> sent;
  auto callback = std::make_shared<std::function<void(LiveIntent)>>([&](LiveIntent intent) {
    sent.push_back(intent);
    intent.task = 0;  // the receiver may change its copy
  });
  auto click = send_intent(LiveIntent{3, 42}, callback);
  click();
  click();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], (LiveIntent{3, 42}));
  EXPECT_EQ(sent[1], sent[0]);
}

TEST(Handlers, SectionRetrySendsOneLoadUntilItAnswers) {
  auto retries = std::make_shared<SectionRetry>();
  std::vector<std::uint32_t> loads;
  // The handler does not keep `retries` alive: once the page's pointer is reset below, a click
  // finds nothing and sends no load.
  auto click = retry_section(retries, 6, [&](std::uint32_t section) { loads.push_back(section); });
  click();
  click();
  // The second click is swallowed because section 6 is still waiting; `loaded(6)` then lets the
  // next one through.
  EXPECT_EQ(loads, std::vector<std::uint32_t>{6});
  retries->loaded(6);
  click();
  EXPECT_EQ(loads.size(), 2u);
  retries.reset();
  click();  // the page has gone
  EXPECT_EQ(loads.size(), 2u);
}

TEST(Handlers, ActionsOnAGoneTargetDoNothing) {
  testing::test_app();
  auto page = std::make_shared<int>(0);
  // The handler holds the page weakly, so it neither prolongs its life nor touches it once it has
  // gone.
  auto bump = act<int>(std::weak_ptr<int>(page), [](int& value) { ++value; });
  bump();
  EXPECT_EQ(*page, 1);
  page.reset();
  bump();
  auto* dialog = new QWidget;
  int changed = 0;
  // The same rule for widgets, which Qt owns: a QPointer stands in for the weak pointer and clears
  // itself when the dialog is deleted.
  auto rename = act<QWidget>(QPointer<QWidget>(dialog), [&](QWidget&) { ++changed; });
  delete dialog;
  rename();
  EXPECT_EQ(changed, 0);
}

// Answers before `open` returns, so the tests need no event loop, and keeps the options it was
// asked with. An empty `answer` stands for a cancelled panel.
struct AnsweringPanels final : platform::FilePanels {
  std::vector<std::filesystem::path> answer;
  platform::OpenOptions asked;
  void open(const platform::OpenOptions& options,
            std::function<void(std::vector<std::filesystem::path>)> done) override {
    asked = options;
    done(answer);
  }
  void save(const std::filesystem::path&, const std::string&,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    done(std::nullopt);
  }
};

TEST(Handlers, PathPickerHandsOnOnePathUnlessCancelledOrGone) {
  testing::test_app();
  AnsweringPanels panels;
  auto field = std::make_unique<QWidget>();
  std::vector<std::filesystem::path> got;
  // `field` is the guard: the picked path is handed on only while that widget exists.
  auto pick = pick_path_into(panels, "Choose a wallpaper", false, field.get(),
                             [&](const std::filesystem::path& chosen) { got.push_back(chosen); });
  pick();  // cancelled
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(panels.asked.prompt, "Choose a wallpaper");
  EXPECT_FALSE(panels.asked.folders);
  EXPECT_FALSE(panels.asked.several);
  panels.answer = {"/tmp/a.png", "/tmp/b.png"};
  pick();
  // Two paths come back although one was asked for; only the first is handed on.
  EXPECT_EQ(got, std::vector<std::filesystem::path>{"/tmp/a.png"});
  field.reset();
  // The panel still answers with two paths, but the field is gone, so nothing is added.
  pick();
  EXPECT_EQ(got.size(), 1u);
}

TEST(Handlers, APlayKeyOnACardDoesNotOpenTheCard) {
  testing::test_app();
  int opened = 0;
  int played = 0;
  Faceplate card("card", 0, colors(), [&] { ++opened; });
  auto* play = new key::KeyButton(key::KeySpec("live-play", 0).label("Play").on_click([&] { ++played; }));
  card.content()->addWidget(play);
  card.content()->addWidget(new QLabel("Survival"));
  // The card is sized and shown so that its layout gives the key a real place for the mouse
  // events.
  card.resize(232, 200);
  card.show();
  // A real mouse event, not a direct call of the handler: Qt passes an unaccepted click on to the
  // parent, and that is how the card could open by mistake.
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(opened, 0);
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(200, 180));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(played, 1);
}

TEST(OpenAddress, OnlyHttpAndHttpsWithAHost) {
  struct Case {
    const char* address;
    std::optional<AddressRefusal> refusal;
  } cases[] = {
      {"https://modrinth.com/mod/sodium", std::nullopt},
      {"http://127.0.0.1:8080/docs", std::nullopt},
      {"HTTPS://example.org", std::nullopt},
      {"file:///etc/passwd", AddressRefusal::Scheme},
      {"javascript:alert(1)", AddressRefusal::Scheme},
      {"tervanex-plugin://run", AddressRefusal::Scheme},
      {"https:///path-only", AddressRefusal::NoHost},
      {"http:relative", AddressRefusal::NoHost},
      {"/just/a/path", AddressRefusal::Malformed},
      {"", AddressRefusal::Malformed},
  };
  std::vector<std::string> opened;
  // Opened addresses are collected instead of reaching the system; the previous opener is put back
  // at the end for later tests.
  AddressOpener previous = set_address_opener([&](std::string_view address) { opened.emplace_back(address); });
  for (const Case& c : cases) {
    EXPECT_EQ(address_refusal(c.address), c.refusal) << c.address;
    EXPECT_EQ(open_address(c.address), !c.refusal.has_value()) << c.address;
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://modrinth.com/mod/sodium", "http://127.0.0.1:8080/docs",
                                              "HTTPS://example.org"}));
  set_address_opener(std::move(previous));
}

TEST(OpenAddress, AToastLinkGoesThroughTheSameCheck) {
  testing::test_app();
  std::vector<std::string> opened;
  AddressOpener previous = set_address_opener([&](std::string_view address) { opened.emplace_back(address); });
  QWidget window;
  for (const char* address : {"file:///home/player/.ssh/id_ed25519", "https://example.org/help"}) {
    // Each notification is destroyed at the end of its turn and so leaves its parent before
    // `window` goes; the parent never deletes a stack object.
    Notification note(toast::Toast::info("Update ready").link("Open", address), &window);
    ASSERT_NE(note.action(), nullptr);
    // The link key is there for both addresses; the check comes at the click, and only the second
    // one gets through.
    note.action()->spec().click();
  }
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/help"});
  set_address_opener(std::move(previous));
}

TEST(Entrance, PlaysOncePerIdAndAgainForANewNumber) {
  testing::test_app();
  // Played entrances are remembered by id beyond the widget's life, so an earlier run must not
  // count here.
  forget_entrances();
  runtime::ManualTimers timers;
  auto first = std::make_unique<Entrance>(new QWidget, "library-view", 1, &timers);
  EXPECT_TRUE(first->playing());
  EXPECT_FLOAT_EQ(first->progress(), 0);
  EXPECT_EQ(first->top_offset(), 8);
  // Half way in time, the curve gives 1 - 0.5^5 = 0.96875, well above the 0.9 asked for.
  timers.advance(Entrance::duration / 2);
  EXPECT_GT(first->progress(), 0.9f);  // ease-out-quint: most of the way at half time
  timers.advance(Entrance::duration);
  EXPECT_FALSE(first->playing());
  EXPECT_EQ(first->top_offset(), 0);
  // The same id and number have already played, so this one starts at its end; number 2 below
  // counts as new and plays.
  Entrance again(new QWidget, "library-view", 1, &timers);
  EXPECT_FALSE(again.playing());
  Entrance renewed(new QWidget, "library-view", 2, &timers);
  EXPECT_TRUE(renewed.playing());
  first.reset();
  timers.advance(Entrance::duration);  // a gone entrance's frame does nothing
  EXPECT_FALSE(renewed.playing());
  EXPECT_FLOAT_EQ(ease_out_quint(0.5f), 1 - std::pow(0.5f, 5.0f));
}

TEST(Entrance, ReducedMotionShowsTheEndAtOnce) {
  testing::test_app();
  forget_entrances();
  // The system itself asks for no reduced motion, so the stillness below comes from the user's
  // preference alone.
  struct Still final : platform::SystemSettings {
    platform::Tone appearance() const override { return platform::Tone::Light; }
    bool reduced_motion() const override { return false; }
  } system;
  theme::look::Context context;
  platform::Glue glue(context, &system);
  glue.sync = [] {};
  glue.apply_motion(platform::MotionPreference::Reduce);
  runtime::ManualTimers timers;
  Entrance still(new QWidget, "reduced", 1, &timers);
  EXPECT_FALSE(still.playing());
  EXPECT_EQ(still.top_offset(), 0);
  // No frame is even scheduled, rather than an animation being run at zero length.
  EXPECT_EQ(timers.pending(), 0u);
  // The entrance was never handed `glue`, so the preference reaches it through shared state and
  // must be set back for other tests.
  glue.apply_motion(platform::MotionPreference::Full);
}

TEST(Frames, ScrollOffsetSurvivesARebuildWithTheSameId) {
  testing::test_app();
  forget_offsets();
  auto tall = [] {
    auto* body = new QWidget;
    // Far taller than the 600 pixel frame, so an offset of 700 lies within the scroll range.
    body->setMinimumHeight(3000);
    return body;
  };
  {
    std::unique_ptr<ScrollFrame> frame(page("settings", tall()));
    frame->resize(800, 600);
    frame->show();
    // The scroll bar has its range only after layout; set earlier, 700 would be clamped.
    QCoreApplication::processEvents();
    frame->verticalScrollBar()->setValue(700);
  }
  // The frame was destroyed at the end of the block, so the offset is kept under the page's id,
  // outside the widget. Another id, as checked last, starts at the top.
  EXPECT_EQ(remembered_offset("settings"), 700);
  std::unique_ptr<ScrollFrame> rebuilt(page("settings", tall()));
  rebuilt->resize(800, 600);
  rebuilt->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(rebuilt->verticalScrollBar()->value(), 700);
  std::unique_ptr<ScrollFrame> other(page("library", tall()));
  other->resize(800, 600);
  other->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(other->verticalScrollBar()->value(), 0);
}

// A null right element adds nothing to the layout, not even an empty placeholder.
TEST(Frames, ToolbarWithoutARightElementHasOneChild) {
  testing::test_app();
  std::unique_ptr<QWidget> bar(toolbar(new QLabel("left"), nullptr));
  EXPECT_EQ(bar->layout()->count(), 1);
  std::unique_ptr<QWidget> both(toolbar(new QLabel("left"), new QLabel("right")));
  EXPECT_EQ(both->layout()->count(), 2);
}

}  // namespace
}  // namespace tervane_ui::kit
