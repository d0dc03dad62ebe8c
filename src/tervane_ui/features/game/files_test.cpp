// The game page's file actions, logs and confirmations with core calls of the test's own: how
// many thumbnails are made at once, what the clipboard is offered, how a saved log is told, and
// what a confirmed deletion sends and reloads.
#include "tervane_ui/features/game/files.hpp"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/features/game/game_actions.hpp"
#include "tervane_ui/features/game/logs.hpp"
#include "tervane_ui/features/new_game/form_view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/settings_dialog/export_form.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::game {
namespace {

namespace fs = std::filesystem;
namespace intent = instance_detail::intent;
using instance_detail::InstanceIntent;

// Answers every save panel with one path, or with none, and every open panel with `chosen`.
class AnsweringPanels final : public platform::FilePanels {
 public:
  // Without a value, `save` behaves like a panel the player cancelled.
  std::optional<fs::path> answer;
  // The file names proposed to the save panels, in the order asked, cancelled ones included.
  std::vector<std::string> names;
  // Left empty, it makes `open` behave like a cancelled panel.
  std::vector<fs::path> chosen;
  std::vector<platform::OpenOptions> opened;
  void open(const platform::OpenOptions& options, std::function<void(std::vector<fs::path>)> done) override {
    opened.push_back(options);
    // The answer comes before `open` returns, so a test must set `chosen` before it sends the
    // intent.
    done(chosen);
  }
  void save(const fs::path&, const std::string& name, std::function<void(std::optional<fs::path>)> done) override {
    names.push_back(name);
    done(answer);
  }
};

// Joins a game and a page without wiring them to each other: what the page asks for lands in
// `sent_`, and a test passes it on with `send` when it wants it carried out. Core calls are
// supplied by each test through `use_reads`, so the worker has no service.
class GameFileActions : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // The toast list is shared by the whole process; leftovers of an earlier test would upset the
    // counts below.
    toast::posted().take_all();
    // Two blocking threads is also the upper bound that the thumbnail test expects.
    pool_ = std::make_shared<tervane_runtime::WorkerPool>(
        tervane_runtime::WorkerPoolOptions{.workers = 4, .max_blocking_threads = 2});
    game_.set_worker(runtime::Worker{.pool = pool_, .service = nullptr, .timers = nullptr});
    game_.use_panels(&panels_);
    // Notes the format and reports success without decoding the bytes, so a few leading bytes are
    // enough as a picture.
    game_.use_clipboard([this](std::span<const std::byte> bytes) {
      offered_.emplace_back(platform::image_format(bytes));
      return true;
    });
  }
  void TearDown() override {
    // Stops the pool while the members that jobs may use still exist; they are destroyed only
    // after `TearDown`.
    pool_->shutdown();
    toast::posted().take_all();
  }

  // The window is null, so tests that need a form to open call `game_.dispatch` with a window of
  // their own.
  void send(InstanceIntent intent) { game_.dispatch("pack", &page_, std::move(intent), nullptr); }
  // One "message|details" string for each toast. The bar is there even without details, so a plain
  // success ends in "|".
  std::vector<std::string> toasts() const {
    std::vector<std::string> out;
    for (const auto& t : toast::posted().toasts()) out.push_back(t.message + "|" + t.technical_details.value_or(""));
    return out;
  }

  // The order of the members matters, since they are destroyed from last to first: `game_` refers
  // to `panels_` and `offered_`, and the page's callback writes to `sent_`, so those are declared
  // earlier.
  std::shared_ptr<tervane_runtime::WorkerPool> pool_;
  AnsweringPanels panels_;
  std::vector<std::string> offered_;
  std::vector<InstanceIntent> sent_;
  Game game_;
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(GameFileActions, TwentyThumbnailsAreMadeTwoAtATimeAndAllFinish) {
  // Shared ownership lets the counters live as long as a copy of the read does, wherever the jobs
  // keep it.
  auto running = std::make_shared<std::atomic<int>>(0);
  auto most = std::make_shared<std::atomic<int>>(0);
  CoreCalls reads;
  reads.thumbnail = [running, most](const std::string&, const std::string& file) {
    const int now = ++*running;
    int seen = most->load();
    // Raises `most` to `now` unless it is already as high. A failed exchange reloads `seen`: with
    // `now` 2 and `seen` 1, if another thread stores 2 first, `seen` becomes 2 and the loop ends.
    while (now > seen && !most->compare_exchange_weak(seen, now)) {
    }
    // Holds each read open long enough for the jobs to overlap; without it they might run one
    // after another and a broken limit would not show.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    --*running;
    return tervane_core::Result<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(file.begin(), file.end()));
  };
  game_.use_reads(std::move(reads));
  std::vector<tervane_core::worlds::ScreenshotInfo> shots;
  for (int i = 0; i < 20; ++i) {
    tervane_core::worlds::ScreenshotInfo shot;
    shot.name = "shot" + std::to_string(i) + ".png";
    shot.modified_ms = i;
    shots.push_back(shot);
  }
  page_.arrived(instance_detail::arrived::Screenshots{.list = shots});
  page_.select_tab(static_cast<std::size_t>(instance_detail::Tab::Screenshots));
  // The page is made to show more screenshots before it asks, so that its requests cover all
  // twenty.
  for (int i = 0; i < 4; ++i) page_.show_more_screenshots();
  page_.ask_thumbnails(nullptr);
  ASSERT_EQ(sent_.size(), 20u);
  for (auto& asked : sent_) send(std::move(asked));
  ASSERT_TRUE(testing::pump_until([&] {
    return std::ranges::all_of(page_.thumbs(), [](const auto& entry) {
      return std::holds_alternative<instance_detail::panels::screenshots::thumb::Ready>(entry.second);
    });
  }));
  EXPECT_LE(most->load(), 2);
  // A maximum of zero would mean that no read ran, and the upper bound would then prove nothing.
  EXPECT_GE(most->load(), 1);
}

TEST_F(GameFileActions, ACopiedScreenshotIsOfferedByItsOwnFormat) {
  CoreCalls reads;
  reads.screenshot = [](const std::string&,
                        const std::string& file) -> tervane_core::Result<std::vector<std::uint8_t>> {
    if (file == "a.jpg") return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0};
    // Leading bytes alone will do here, because the fixture's clipboard looks at the format only.
    if (file == "b.png") return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
    return std::unexpected(tervane_core::ServiceError::io("the file is too large"));
  };
  game_.use_reads(std::move(reads));
  std::size_t told = 0;
  for (const char* file : {"a.jpg", "b.png", "huge.png"}) {
    send(intent::CopyScreenshot{.file = file});
    // Waiting for exactly one more toast finishes each copy before the next begins, which makes
    // the order of `offered_` certain.
    ASSERT_TRUE(testing::pump_until([&] { return toast::posted().toasts().size() == told + 1; }));
    ++told;
  }
  // Three files but two offers: the read of "huge.png" fails, so its bytes do not reach the
  // clipboard.
  EXPECT_EQ(offered_, (std::vector<std::string>{"JPEG", "PNG"}));
  EXPECT_EQ(toasts().back(), std::string(i18n::text("instance-screenshot-copy-failed")) + "|the file is too large");
}

TEST_F(GameFileActions, AScreenshotThatDoesNotReadAsAPictureIsNotCopied) {
  // The unusual size of 4 by 3 is what identifies the picture on the clipboard at the end.
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  CoreCalls reads;
  reads.screenshot = [png = std::vector<std::uint8_t>(encoded.begin(), encoded.end())](
                         const std::string&,
                         const std::string& file) -> tervane_core::Result<std::vector<std::uint8_t>> {
    // Twenty bytes keep the 8-byte PNG signature, the 8 bytes of length and type that open the
    // header chunk, and the 4-byte width. The format is still recognised, but the height and all
    // pixels are missing.
    if (file == "cut.png") return std::vector<std::uint8_t>(png.begin(), png.begin() + 20);
    // The JPEG start marker with no picture behind it.
    if (file == "cut.jpg") return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0};
    return png;
  };
  game_.use_reads(std::move(reads));
  // Replaces the function set in `SetUp` with an empty one, which makes `copy_screenshot` fall
  // back to the platform's copy.
  game_.use_clipboard({});  // the real clipboard
  // A known text to find again: a failed copy must leave the clipboard as it was.
  QGuiApplication::clipboard()->setText("kept");

  const std::string failed =
      std::string(i18n::text("instance-screenshot-copy-failed")) + "|" + std::string(files::unreadable_screenshot_text);
  const std::string copied = std::string(i18n::text("instance-screenshot-copied")) + "|";
  struct Case {
    const char* file;
    std::string toast;
  };
  // The whole picture has to come last, because its copy replaces the "kept" text that the failing
  // cases check.
  for (const Case& c : {Case{"cut.png", failed}, Case{"cut.jpg", failed}, Case{"whole.png", copied}}) {
    // Emptied for each case, so that `front()` below is the toast of this file.
    toast::posted().take_all();
    send(intent::CopyScreenshot{.file = c.file});
    ASSERT_TRUE(testing::pump_until([&] { return !toast::posted().toasts().empty(); })) << c.file;
    EXPECT_EQ(toasts().front(), c.toast) << c.file;
    if (c.toast == failed) {
      EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept") << c.file;
    }
  }
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
}

TEST_F(GameFileActions, ASavedLogIsToldAndACutOffSaveIsToldAsFailed) {
  CoreCalls reads;
  // The kind of source picks the outcome: live output throws, a crash report returns an error, and
  // anything else succeeds.
  reads.export_game_log = [](const std::string&, const logs::GameLogSource& source, const fs::path&,
                             const std::optional<std::string>&) -> tervane_core::Result<std::int64_t> {
    // The exception leaves the task without a result, so the failure reaches the toast as the
    // task's own error and not as a `ServiceError`.
    if (std::holds_alternative<logs::GameLogSource::Live>(source.value)) throw std::runtime_error("worker lost");
    if (std::holds_alternative<logs::GameLogSource::Crash>(source.value)) {
      return std::unexpected(tervane_core::ServiceError::io("there is no log yet"));
    }
    return 12;
  };
  game_.use_reads(std::move(reads));
  const std::string failed(i18n::text("logs-export-failed"));

  // A cancelled panel writes and says nothing.
  send(intent::ExportLogs{.source = logs::GameLogSource::latest(), .text = ""});
  // There is no event to wait for when nothing should happen, so a few turns of the loop give an
  // unwanted toast the chance to appear.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(toasts().empty());

  // From here on each save panel answers with this path. The toasts are not cleared in between, so
  // their count climbs from 1 to 3.
  panels_.answer = fs::path("/home/p/latest.log");
  send(intent::ExportLogs{.source = logs::GameLogSource::latest(), .text = ""});
  ASSERT_TRUE(testing::pump_until([&] { return toasts().size() == 1; }));
  EXPECT_EQ(toast::posted().toasts().back().kind, toast::ToastKind::Success);
  send(intent::ExportLogs{.source = logs::GameLogSource::crash("crash.txt"), .text = ""});
  ASSERT_TRUE(testing::pump_until([&] { return toasts().size() == 2; }));
  EXPECT_EQ(toasts().back(), failed + "|there is no log yet");
  // The job ended without a result: the player still learns the file was not written.
  send(intent::ExportLogs{.source = logs::GameLogSource::live(), .text = "out"});
  ASSERT_TRUE(testing::pump_until([&] { return toasts().size() == 3; }));
  // Only the start is compared, since the text after the bar comes from the runtime's error.
  EXPECT_TRUE(toasts().back().starts_with(failed + "|"));
  EXPECT_EQ(toast::posted().toasts().back().kind, toast::ToastKind::Error);
  // The cancelled request was asked for a name too, which is why "latest.log" stands twice and
  // four names face three toasts.
  EXPECT_EQ(panels_.names, (std::vector<std::string>{"latest.log", "latest.log", "crash.txt", "live-output.log"}));
}

TEST(GameLogNames, SuggestedNamesDropAGzEnding) {
  using logs::GameLogSource;
  // The edges are ".gz", where removing three of three characters leaves nothing, and "gz", which
  // lacks the dot and stays whole. A dated log loses its last three characters and keeps ".log".
  const std::vector<std::pair<GameLogSource, std::string>> cases = {
      {GameLogSource::live(), "live-output.log"},
      {GameLogSource::latest(), "latest.log"},
      {GameLogSource::log("2024-01-01-1.log.gz"), "2024-01-01-1.log"},
      {GameLogSource::log(".gz"), ""},
      {GameLogSource::crash("gz"), "gz"},
      {GameLogSource::crash("crash.txt"), "crash.txt"},
  };
  for (const auto& [source, name] : cases) EXPECT_EQ(logs::suggested_name(source), name);
}

// The title of the question the page holds; empty when it holds none.
std::string asked_title(const InstanceDetailView& page) {
  const auto& pending = page.pending_confirm();
  if (!pending) return {};
  // Worded from the lists the page holds at this moment, so the same question can get another
  // title once the worlds have arrived.
  return instance_detail::word(*pending, page.worlds(), page.snapshots()).title;
}

// Follows one question through its whole life: declined, asked again once the lists are there,
// confirmed, sent as a write, and closed by `operated`, which ends the busy state and says which
// sections to load again.
TEST_F(GameFileActions, AConfirmedWorldDeletionSendsItAndReloadsWorldsHistoryAndProblems) {
  using instance_detail::Confirm;
  namespace confirm = instance_detail::confirm;
  // Before the worlds have loaded the title names the folder.
  page_.ask_confirm(Confirm(confirm::World{.folder = "Survival"}), nullptr);
  auto title = asked_title(page_);
  EXPECT_NE(title.find("Survival"), std::string::npos);
  // Declining drops the question and sends nothing.
  page_.confirm_answered(false, nullptr);
  EXPECT_FALSE(page_.pending_confirm());
  EXPECT_TRUE(sent_.empty());

  tervane_core::worlds::WorldInfo survival;
  // Folder and name differ on purpose: the title must show the name, while the intent must carry
  // the folder.
  survival.folder = "Survival";
  survival.name = "My Survival";
  // Worlds, history and problems arrive here, and they are the same three sections that the reload
  // list at the end must name.
  page_.arrived(instance_detail::arrived::Worlds{.list = std::vector{survival}});
  page_.arrived(instance_detail::arrived::History{.read = tervane_core::instances::HistoryRead{}});
  page_.arrived(
      instance_detail::arrived::Problems{.list = std::vector<tervane_core::diagnostics::problems::Problem>{}});
  page_.ask_confirm(Confirm(confirm::World{.folder = "Survival"}), nullptr);
  title = asked_title(page_);
  // The longer text is needed, because "Survival" alone would also match a title that still shows
  // the folder.
  EXPECT_NE(title.find("My Survival"), std::string::npos);
  page_.confirm_answered(true, nullptr);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(std::get<intent::DeleteWorld>(sent_[0]).world, "Survival");
  // The page is busy from the confirmation on, before any write has answered.
  EXPECT_TRUE(page_.busy());
  EXPECT_FALSE(page_.pending_confirm());

  // While the write is in flight no second question is asked.
  page_.ask_confirm(Confirm(confirm::Screenshot{.file = "a.png"}), nullptr);
  EXPECT_FALSE(page_.pending_confirm());

  const std::string deleted(i18n::text("instance-world-deleted"));
  // The outcome names Worlds alone; the page itself adds History and Problems to what is loaded
  // again.
  auto again = page_.operated({.message = deleted, .reload = {Section::Worlds}, .failure = {}});
  EXPECT_EQ(again, (std::vector<Section>{Section::Worlds, Section::History, Section::Problems}));
  // Comparing the whole list also proves that there is one toast and that it has no details.
  EXPECT_EQ(toasts(), std::vector<std::string>{deleted + "|"});
  EXPECT_FALSE(page_.busy());
}

TEST(GameConfirmations, EachCaseSendsItsWriteAndAMissingSnapshotIsUntitled) {
  testing::test_app();
  using instance_detail::Confirm;
  namespace confirm = instance_detail::confirm;
  const tervane_core::worlds::multiplayer::ServerEntry server{
      .name = "Home", .ip = "h", .icon = {}, .accept_textures = {}};
  // The question carries the whole server entry and its position, but the intent finds the server
  // by position, here 3.
  EXPECT_EQ(std::get<intent::DeleteServer>(instance_detail::intent_of(Confirm(confirm::Server{server, 3}))).at, 3u);
  EXPECT_EQ(std::get<intent::DeleteScreenshot>(instance_detail::intent_of(Confirm(confirm::Screenshot{"a.png"}))).file,
            "a.png");
  EXPECT_EQ(
      std::get<intent::DeleteSnapshot>(instance_detail::intent_of(Confirm(confirm::DeleteSnapshot{"s1"}))).snapshot,
      "s1");
  EXPECT_EQ(
      std::get<intent::RestoreSnapshot>(instance_detail::intent_of(Confirm(confirm::RestoreSnapshot{"s1"}))).snapshot,
      "s1");
  tervane_core::instances::snapshot_files::SnapshotInfo before;
  // Only "s2" is in the list. Asking about "s1" therefore has to fall back to the untitled
  // wording, while "s2" shows its label "Before".
  before.id = "s2";
  before.label = "Before";
  const std::optional<instance_detail::Answer<std::vector<tervane_core::instances::snapshot_files::SnapshotInfo>>>
      snapshots = std::vector{before};
  // The worlds are passed as not loaded, which questions about snapshots must cope with.
  const auto restore = instance_detail::word(Confirm(confirm::RestoreSnapshot{"s1"}), std::nullopt, snapshots);
  EXPECT_NE(restore.title.find(std::string(i18n::text("instance-snapshot-untitled"))), std::string::npos);
  EXPECT_EQ(restore.confirm, std::string(i18n::text("instance-snapshot-restore")));
  EXPECT_TRUE(restore.restore);
  const auto named = instance_detail::word(Confirm(confirm::DeleteSnapshot{"s2"}), std::nullopt, snapshots);
  EXPECT_NE(named.title.find("Before"), std::string::npos);
}

namespace rq = tervane_core::game_page::write_request;

// The core's locked writes, as the page asked for them; each succeeds.
struct WriteLog {
  // Writes are recorded on worker threads while the test thread polls `size`.
  std::mutex mutex;
  std::vector<tervane_core::game_page::WriteRequest> asked;

  // Tests wait for the expected count through this locked read first, and only then look into
  // `asked` directly.
  std::size_t size() {
    const std::scoped_lock lock(mutex);
    return asked.size();
  }
  void into(CoreCalls& reads) {
    // The closure keeps a plain pointer to this log, so the log must outlive any write that can
    // still run.
    reads.write = [this](const std::string&, tervane_core::game_page::WriteRequest request,
                         const tervane_transfer::CancellationToken&)
        -> std::expected<tervane_core::game_page::Written, tervane_core::game_page::WriteFailure> {
      const std::scoped_lock lock(mutex);
      asked.push_back(std::move(request));
      tervane_core::game_page::Written written;
      // The message is the same whatever was asked, so these tests check the recorded requests and
      // not the toasts of the writes.
      written.message = "instance-world-deleted";
      return written;
    };
  }
};

// Goes the whole way from the request to the write: a failed read, the form, a typed version, the
// save panel and the export request recorded in `writes`.
TEST_F(GameFileActions, TheExportFormOpensOnTheGamesFilesAndItsSpecIsSavedWhereThePlayerChose) {
  QWidget window;
  window.resize(900, 700);
  // The window owns the overlay as its Qt child, and dialogs are looked up through it.
  new kit::OverlayRoot(&window);
  WriteLog writes;
  CoreCalls reads;
  // Atomic because the test thread changes it while the read looks at it on a worker.
  std::atomic<bool> readable = false;
  reads.export_choices = [&](const std::string&) -> tervane_core::Result<tervane_core::game_page::ExportChoices> {
    if (!readable) return std::unexpected(tervane_core::ServiceError::io("the folder is locked"));
    return tervane_core::game_page::ExportChoices{
        .name = "A/B", .top = {{.name = "options.txt", .size = 3, .modified = 0, .is_dir = false}}, .folders = {}};
  };
  writes.into(reads);
  game_.use_reads(std::move(reads));
  // Null when no dialog is open and also when the open one is not the export form.
  auto dialog = [&] { return dynamic_cast<settings_dialog::ExportForm*>(kit::OverlayRoot::of(&window)->dialog()); };

  game_.dispatch("pack", &page_, intent::OpenExport{}, &window);
  ASSERT_TRUE(testing::pump_until([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(),
            std::vector<std::string>{std::string(i18n::text("instance-export-unavailable")) + "|the folder is locked"});
  EXPECT_EQ(dialog(), nullptr);

  readable = true;
  game_.dispatch("pack", &page_, intent::OpenExport{}, &window);
  ASSERT_TRUE(testing::pump_until([&] { return dialog() != nullptr; }));
  dialog()->findChild<QLineEdit*>(QStringLiteral("export-version"))->setText(QStringLiteral("1.0"));
  // Must be set before `confirm`, because the panel answers as soon as it is asked.
  panels_.answer = fs::path("/home/p/A-B-1.0.mrpack");
  dialog()->confirm();
  ASSERT_TRUE(testing::pump_until([&] { return writes.size() == 1; }));
  // A slash in the pack's name must not send the save panel into another folder.
  EXPECT_EQ(panels_.names, std::vector<std::string>{"A-B-1.0.mrpack"});
  const auto& exported = std::get<rq::ExportPackTo>(writes.asked[0]);
  EXPECT_EQ(exported.target, fs::path("/home/p/A-B-1.0.mrpack"));
  // The slash is replaced in the file name only; the pack inside keeps the name "A/B".
  EXPECT_EQ(exported.spec.name, "A/B");
  // The test ticks nothing itself, so the form must have selected the one top-level file on its
  // own.
  EXPECT_EQ(exported.spec.paths, std::vector<std::string>{"options.txt"});
}

TEST_F(GameFileActions, ImportingAWorldTakesTheFirstChosenArchiveOnly) {
  WriteLog writes;
  CoreCalls reads;
  writes.into(reads);
  game_.use_reads(std::move(reads));
  // `chosen` is still empty at this point, which is how the panel cancels.
  send(intent::ImportWorld{});  // cancelled
  panels_.chosen = {"/home/p/one.zip", "/home/p/two.zip"};
  send(intent::ImportWorld{});
  // Two panels but one write: the cancelled request adds none.
  ASSERT_TRUE(testing::pump_until([&] { return writes.size() == 1; }));
  ASSERT_EQ(panels_.opened.size(), 2u);
  // The panel is asked for a single file, yet it answers with two here, which puts the dropping of
  // the extra file to the test.
  EXPECT_FALSE(panels_.opened[0].several);
  EXPECT_FALSE(panels_.opened[0].folders);
  EXPECT_EQ(panels_.opened[0].prompt, std::string(i18n::text("instance-import-world-prompt")));
  EXPECT_EQ(std::get<rq::ImportWorldFrom>(writes.asked[0]).archive, fs::path("/home/p/one.zip"));
}

// The panel answers on its own time: nothing waits for it, a cancel sends nothing, and the chosen
// files leave as one write that keeps the page busy.
TEST_F(GameFileActions, PickedContentFilesLeaveAsOneWriteOnceThePanelAnswers) {
  class LaterPanels final : public platform::FilePanels {
   public:
    // Each panel's options with the callback that answers it. Keeping the callbacks lets the test
    // choose when, and in which order, the panels answer.
    std::vector<std::pair<platform::OpenOptions, std::function<void(std::vector<fs::path>)>>> waiting;
    void open(const platform::OpenOptions& options, std::function<void(std::vector<fs::path>)> done) override {
      waiting.emplace_back(options, std::move(done));
    }
    void save(const fs::path&, const std::string&, std::function<void(std::optional<fs::path>)> done) override {
      done(std::nullopt);
    }
  } later;
  game_.use_panels(&later);
  send(intent::ChooseContentFiles{.kind = 2});
  send(intent::PickPendingFiles{});
  // Both panels are open at once and neither has answered, so `dispatch` must have returned
  // without waiting.
  ASSERT_EQ(later.waiting.size(), 2u);
  EXPECT_TRUE(later.waiting[0].first.several);
  EXPECT_EQ(later.waiting[0].first.prompt, std::string(i18n::text("instance-content-add-files")));
  EXPECT_TRUE(sent_.empty());
  // Answered in reverse order, so that cancelling the second panel is seen to leave the first
  // one's request alone.
  later.waiting[1].second({});  // cancelled
  EXPECT_TRUE(sent_.empty());
  later.waiting[0].second({"/home/p/a.zip", "/home/p/b.zip"});
  // The intent turns up in `sent_`, so it left through the page's own callback, and that is where
  // the page becomes busy.
  ASSERT_EQ(sent_.size(), 1u);
  const auto* add = std::get_if<intent::AddContentFiles>(&sent_[0]);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->kind, 2);
  EXPECT_EQ(add->paths, (std::vector<fs::path>{"/home/p/a.zip", "/home/p/b.zip"}));
  EXPECT_TRUE(page_.busy());
}

// Does without the fixture, whose worker has no service, and opens one over a temporary folder.
// The folder is declared first so that it outlasts the service.
TEST(GameRuntimeChange, OpensTheFormOnThePagesRecordAndItsSnapshotKeyWrites) {
  testing::test_app();
  tervane_testkit::TempDir dir;
  auto service = testing::open_service(testing::offline_options(dir.path() / "data"));
  ASSERT_TRUE(service);
  Game game;
  game.set_worker(testing::worker_over(service));
  WriteLog writes;
  CoreCalls reads;
  writes.into(reads);
  game.use_reads(std::move(reads));
  QWidget window;
  window.resize(1000, 800);
  new kit::OverlayRoot(&window);
  // Intents from the page itself are dropped; what the form asks for goes through `dispatch`
  // instead.
  InstanceDetailView page{"pack", [](const InstanceIntent&, QWidget*) {}};
  auto dialog = [&] { return dynamic_cast<new_game::NewGameDialog*>(kit::OverlayRoot::of(&window)->dialog()); };

  // Before the record has arrived there is nothing to change from.
  game.dispatch("pack", &page, intent::OpenRuntimeChange{}, &window);
  // Opening the form is queued, so a check straight after the request would pass even if a form
  // were on its way.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(dialog(), nullptr);

  tervane_core::game_page::PageRecord loaded;
  loaded.record.id = "pack";
  loaded.record.game_version = "1.20.1";
  loaded.record.loader = tervane_core::instances::Loader::Fabric;
  loaded.record.loader_version = "0.15.0";
  page.loaded(loaded);
  game.dispatch("pack", &page, intent::OpenRuntimeChange{}, &window);
  ASSERT_TRUE(testing::pump_until([&] { return dialog() != nullptr; }));
  ASSERT_TRUE(dialog()->form().runtime().has_value());
  const new_game::RuntimeChange runtime = dialog()->form().runtime().value_or(new_game::RuntimeChange{});
  EXPECT_EQ(runtime.game_version, "1.20.1");
  EXPECT_EQ(runtime.loader_version, "0.15.0");
  EXPECT_EQ(runtime.loader, tervane_core::instances::Loader::Fabric);
  // The form must also start with the record's loader selected, and not merely store it in
  // `runtime`.
  EXPECT_EQ(dialog()->form().loader(), tervane_core::instances::Loader::Fabric);
  ASSERT_TRUE(runtime.snapshot);
  // Calls the form's snapshot callback directly. It sends `CreateSnapshotNow` through `dispatch`,
  // and the log must receive it as `CreateSnapshot`.
  runtime.snapshot(&window);
  ASSERT_TRUE(testing::pump_until([&] { return writes.size() == 1; }));
  EXPECT_TRUE(std::holds_alternative<rq::CreateSnapshot>(writes.asked[0]));
  // Closes the form while the page, the game and the service behind its callbacks still exist.
  kit::OverlayRoot::of(&window)->close_dialog();
}

}  // namespace
}  // namespace tervane_ui::features::game
