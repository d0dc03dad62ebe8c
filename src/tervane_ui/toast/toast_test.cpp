/*
 * Tests the toast list, its log lines, the notifications and the technical-details dialog against
 * a real overlay root. `Scene` supplies a window with the root and hand-driven timers, and
 * `LogCapture` puts its own logger under the name that the toast code looks up. The posted list,
 * the logger registry, the address opener and the clipboard are shared by the whole process, so
 * tests empty, replace or restore what they depend on. Observer runs are queued on the event loop
 * and need `processEvents` before they can be counted.
 */
#include "tervane_ui/toast/toast.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <sstream>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace tervane_ui::toast {
namespace {

using kit::Notification;

using namespace std::chrono_literals;
using tervane_core::Result;
using tervane_core::ServiceError;

// Captures what the toast log records.
struct LogCapture {
  // Declared before the logger and so destroyed after it; the sink writes to this stream by
  // reference.
  std::ostringstream out;
  std::shared_ptr<spdlog::logger> logger;

  LogCapture() {
    // Frees the name first, because registering a name that is already taken throws. From then on
    // `toast_logger` finds this logger instead of cloning the default one.
    spdlog::drop("tervane_ui::toast");
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
    // Level, logger name and text without a time, so that tests can compare whole lines.
    sink->set_pattern("%l|%n|%v");
    logger = std::make_shared<spdlog::logger>("tervane_ui::toast", sink);
    spdlog::register_logger(logger);
  }
  // Removes the logger from the registry, so a later toast error makes a fresh one and does not
  // write to a stream that is gone.
  ~LogCapture() { spdlog::drop("tervane_ui::toast"); }
  std::string text() {
    logger->flush();
    return out.str();
  }
};

struct Scene {
  // Qt needs the application object before the first `QWidget`. Members are built in the order of
  // declaration, so this one creates it ahead of `window`; the call in the constructor body would
  // come too late for that.
  struct AppFirst {
    AppFirst() { testing::test_app(); }
  } app_first;
  QWidget window;
  runtime::ManualTimers timers;
  kit::OverlayRoot* root;
  Scene() : root(nullptr) {
    testing::test_app();
    window.resize(900, 600);
    root = new kit::OverlayRoot(&window, &timers);
    // The list is shared by all tests, and leftovers would show up in this window's first flush.
    posted().take_all();
  }
};

// The stops go only where ": " and the details follow. A message made of nothing but stops leaves
// ": x", and one without details keeps its stop.
TEST(Toast, LogLineDropsTrailingFullStopsOnlyBeforeDetails) {
  struct Case {
    const char* message;
    std::optional<std::string> details;
    const char* line;
  } cases[] = {
      {"Could not save.", "disk full", "Could not save: disk full"},
      {"保存失败。。", "disk full", "保存失败: disk full"},
      {"...", "x", ": x"},
      {"Could not save.", std::nullopt, "Could not save."},
      {"Mixed.。.", "d", "Mixed: d"},
  };
  for (const Case& c : cases) {
    Toast toast = Toast::error(c.message);
    if (c.details) toast = std::move(toast).technical(*c.details);
    EXPECT_EQ(log_line(toast), c.line) << c.message;
  }
}

// A second `link` or `technical` replaces the first value, it does not add to it.
TEST(Toast, BuildersSetKindStickinessAndKeepTheLastValue) {
  Toast error = Toast::error("e");
  EXPECT_TRUE(error.is_sticky);
  EXPECT_FALSE(Toast::success("s").is_sticky);
  EXPECT_TRUE(Toast::info("i").sticky().is_sticky);
  Toast twice =
      Toast::info("m").link("a", "https://a.example").link("b", "https://b.example").technical("1").technical("2");
  EXPECT_EQ(twice.link_action, (ToastLink{"b", "https://b.example"}));
  EXPECT_EQ(twice.technical_details, "2");
}

TEST(Toast, FlushPostedShowsInOrderLogsFailuresAndThenOnlyLooks) {
  Scene scene;
  LogCapture log;
  post(Toast::info("one"));
  post(Toast::success("two"));
  post(Toast::error("three.").technical("why"));
  flush_posted(&scene.window);
  auto shown = scene.root->notifications();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->toast().message, "one");
  // The card keeps the full stop; only the log line drops it.
  EXPECT_EQ(shown[2]->toast().message, "three.");
  EXPECT_TRUE(posted().toasts().empty());
  // Three toasts were shown but one line is logged, as only the error kind reaches the log.
  EXPECT_EQ(log.text(), "error|tervane_ui::toast|three: why\n");

  // An empty list makes `flush_posted` return before `take_all`, so the change count stays the
  // same.
  std::uint64_t changes = posted().changes();
  flush_posted(&scene.window);
  EXPECT_EQ(posted().changes(), changes);
  EXPECT_EQ(scene.root->notifications().size(), 3u);
}

TEST(Toast, ObserversRunOnceAfterTheChangesOfAnEvent) {
  testing::test_app();
  posted().take_all();
  // `take_all` queues an observer run even when the list was empty. That run is let through here,
  // so the one counted below comes from the two posts.
  QCoreApplication::processEvents();
  int calls = 0;
  std::uint64_t id = posted().observe([&] { ++calls; });
  post(Toast::info("a"));
  post(Toast::info("b"));
  EXPECT_EQ(calls, 0);  // after the current event, not inside it
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  posted().unobserve(id);
  // This change still queues a run, but the removed observer is no longer in the list it goes
  // through.
  post(Toast::info("c"));
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  posted().take_all();
}

TEST(Toast, WindowsWithoutTheRootLeaveToastsWaiting) {
  testing::test_app();
  LogCapture log;
  posted().take_all();
  QWidget bare;
  post(Toast::error("later"));
  // Neither a window without the root nor a null window may take the toast, or it would be lost
  // unseen and its error logged.
  flush_posted(&bare);
  flush_posted(nullptr);
  EXPECT_EQ(posted().toasts().size(), 1u);
  std::vector<Toast> own{Toast::error("mine")};
  flush(own, &bare);
  EXPECT_EQ(own.size(), 1u);
  EXPECT_EQ(log.text(), "");

  Scene scene;  // takes what waited
  // Posted again because the `Scene` constructor has just emptied the list.
  post(Toast::error("later"));
  flush_posted(&scene.window);
  EXPECT_EQ(scene.root->notifications().size(), 1u);
  std::vector<Toast> empty;
  flush(empty, &scene.window);
  flush(own, &scene.window);
  EXPECT_TRUE(own.empty());
  // One card from the posted list and one from `own`; the empty list added none.
  EXPECT_EQ(scene.root->notifications().size(), 2u);
}

// Of the five toasts only the first has no link, no details and is not sticky, so it alone may
// hide by itself.
TEST(Toast, OneActionAtMostAndOnlyPlainQuietToastsHide) {
  Scene scene;
  std::vector<Toast> list{
      Toast::success("hides"),
      Toast::info("sticky").sticky(),
      Toast::error("error"),
      Toast::info("linked").link("Open", "https://example.invalid").technical("details"),
      Toast::success("details").technical("d"),
  };
  flush(list, &scene.window);
  auto shown = scene.root->notifications();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0]->action(), nullptr);
  // This toast has both a link and details, and the link takes the single action place.
  ASSERT_NE(shown[3]->action(), nullptr);
  EXPECT_EQ(shown[3]->action()->objectName(), "toast-link");
  EXPECT_EQ(shown[3]->action()->spec().label_text, "Open");
  ASSERT_NE(shown[4]->action(), nullptr);
  EXPECT_EQ(shown[4]->action()->objectName(), "toast-technical");
  EXPECT_EQ(shown[4]->action()->spec().label_text, i18n::text("common-technical-details"));

  // One millisecond before the limit all five cards are still there; at the limit the first goes
  // and four stay.
  scene.timers.advance(kit::OverlayRoot::auto_hide - 1ms);
  EXPECT_EQ(scene.root->notifications().size(), 5u);
  scene.timers.advance(1ms);
  auto left = scene.root->notifications();
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0]->toast().message, "sticky");

  // `shown` was read before the first card hid. Entry 4 is still on screen, so its pointer can be
  // used; entry 0 must not be touched any more.
  shown[4]->action()->click();  // opens the technical details
  ASSERT_NE(scene.root->dialog(), nullptr);
  EXPECT_EQ(scene.root->dialog()->findChild<QLabel*>("technical-detail")->text(), "d");
}

TEST(Toast, TheOverlayLetsThePointerThroughWhereItShowsNothing) {
  Scene scene;
  auto* content = new QWidget(&scene.window);
  content->setGeometry(scene.window.rect());
  // The root has to lie above `content`, otherwise finding `content` below would prove nothing
  // about the overlay.
  scene.root->raise();
  scene.window.show();
  std::vector<Toast> list{Toast::error("stays")};
  flush(list, &scene.window);
  Notification* card = scene.root->notifications().at(0);
  QPoint on_card = card->geometry().center();
  // `childAt` returns the innermost widget, which may be a part of the card or the card itself.
  EXPECT_TRUE(card->isAncestorOf(scene.window.childAt(on_card)) || scene.window.childAt(on_card) == card);
  // A point away from the card must reach the content although the root is on top of it.
  EXPECT_EQ(scene.window.childAt(QPoint(20, 500)), content);
  scene.root->close_notification(card);
  EXPECT_FALSE(scene.root->isVisible());  // nothing shown: out of the way entirely
}

TEST(Outcome, ValuesSucceedAndErrorsCarryTheCoreSentence) {
  Toast done = outcome(
      Result<std::string>("Mods"), [](const std::string& v) { return "saved " + v; }, "failed");
  EXPECT_EQ(done, Toast::success("saved Mods"));
  // With `void` there is no value to pass on, so the sentence function is called without an
  // argument.
  Toast none = outcome(
      Result<void>(), [] { return std::string("updated"); }, "failed");
  EXPECT_EQ(none.message, "updated");
  // The sentence function is not called for an error; the empty text it would return appears
  // nowhere.
  Toast failed = outcome(
      Result<int>(std::unexpected(ServiceError::cancelled())), [](int) { return ""; }, "could not");
  EXPECT_EQ(failed, Toast::error("could not").technical("operation was cancelled"));
}

TEST(Outcome, InstallFailuresAPersonCanActOn) {
  auto make = [](const std::string& file) { return "installed " + file; };
  auto install = [&](ServiceError error) {
    return install_outcome(Result<std::string>(std::unexpected(std::move(error))), make, "install failed");
  };
  EXPECT_EQ(install_outcome(Result<std::string>("a.jar"), make, "x"), Toast::success("installed a.jar"));
  EXPECT_EQ(install(ServiceError::unreadable_ids(tervane_core::Catalogue::CurseForge)),
            Toast::error(std::string(i18n::text("discover-needs-curseforge"))));
  // The same error kind as above, but for Modrinth, gets the general toast with the core's
  // sentence as details.
  EXPECT_EQ(install(ServiceError::unreadable_ids(tervane_core::Catalogue::Modrinth)),
            Toast::error("install failed").technical("no enabled content source reads Modrinth IDs"));
  EXPECT_EQ(install(ServiceError::cancelled()), Toast::error("install failed").technical("operation was cancelled"));

  std::string manual = i18n::current_loader().format("discover-manual-download", {{"file", "pack.zip"}});
  // Toasts compare by all their fields, so this also shows that no link is set when the error has
  // no page.
  EXPECT_EQ(install(ServiceError::manual_download("pack.zip")), Toast::error(manual));
  EXPECT_EQ(install(ServiceError::manual_download("pack.zip", "https://example.invalid/pack")),
            Toast::error(manual).link(i18n::text("discover-open-download-page"), "https://example.invalid/pack"));
  // The expected text comes from the same format call as the result, so a sentence that left out
  // the file name would pass the checks above. This one catches it.
  EXPECT_NE(manual.find("pack.zip"), std::string::npos);
}

TEST(Outcome, AManualDownloadPageOpensOnlyThroughTheCheckedAddressFunction) {
  Scene scene;
  scene.window.show();
  std::vector<std::string> opened;
  // Records addresses instead of opening them, and keeps the former opener to put back at the end.
  auto previous = kit::set_address_opener([&](std::string_view address) { opened.emplace_back(address); });
  auto make = [](const std::string& file) { return file; };
  for (const char* page : {"file:///etc/passwd", "javascript:alert(1)", "https://example.invalid/pack"}) {
    scene.root->show_toast(install_outcome(
        Result<std::string>(std::unexpected(ServiceError::manual_download("pack.zip", page))), make, "failed"));
    // Error toasts are sticky, so earlier cards are still shown and the newest is the last one.
    auto* link = scene.root->notifications().back()->findChild<key::KeyButton*>("toast-link");
    ASSERT_NE(link, nullptr) << page;
    link->spec().click();
  }
  // The replacement refers to the local `opened`, so it must not stay installed after the test.
  kit::set_address_opener(std::move(previous));
  // The `file:` and `javascript:` pages were clicked too but never reached the opener.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/pack"});
}

TEST(TechnicalDialog, ScrollsALongDetailAndCopiesAllOfIt) {
  Scene scene;
  scene.window.show();
  std::string detail;
  // A thousand lines are far taller than the 280 px limit, so the box must scroll.
  for (int i = 0; i < 1000; ++i) detail += "line " + std::to_string(i) + "\n";
  technical_dialog(detail, &scene.window);
  QWidget* dialog = scene.root->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->width(), 520);
  // With the 900 px window this is (900 - 520) / 2 = 190.
  EXPECT_EQ(dialog->x(), (scene.window.width() - 520) / 2);  // centred
  auto* scroll = dialog->findChild<QScrollArea*>("technical-scroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->height(), 280);
  EXPECT_EQ(dialog->findChild<QLabel*>("technical-detail")->text().toStdString(), detail);

  dialog->findChild<key::KeyButton*>("technical-copy")->click();
  // The copy holds the whole detail, not just the lines in view.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), detail);
  EXPECT_EQ(scene.root->dialog(), dialog);  // copying keeps it open
  dialog->findChild<key::KeyButton*>("technical-close")->click();
  EXPECT_EQ(scene.root->dialog(), nullptr);

  // An empty detail still opens the dialog, and the lower limit gives its box 20 px.
  technical_dialog("", &scene.window);
  ASSERT_NE(scene.root->dialog(), nullptr);
  EXPECT_EQ(scene.root->dialog()->findChild<QLabel*>("technical-detail")->text(), "");
}

}  // namespace
}  // namespace tervane_ui::toast
