/*
 * Drives a real StudioView on the test thread against a scripted back end and checks which
 * commands it sends, which answers it applies and what its public state shows afterwards. A
 * command goes from the view into a bounded channel, `backend->pump()` takes it out, and it is
 * then either answered by the script or held until the test answers it by hand. Answers return as
 * events through the Qt event loop, while files and pictures are decoded on the worker pool, so a
 * test has to let both sides run before it checks a result. The usual order is make(), connect(),
 * settle(), then answering held commands. Changing `listing` or `contents` midway plays a change
 * on disk.
 */
#include "tervane_ui/schematic_studio/studio_view.hpp"

#include <QBuffer>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <future>
#include <map>

#include <gtest/gtest.h>

#include "tervane_schematic/document.hpp"
#include "tervane_testkit/fake_studio_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio {
namespace {

using kelvara::block_state::BlockState;
using kelvara::region::Region;
using kelvara::universal_schematic::UniversalSchematic;
using testing::pump_until;

constexpr const char* kSchematicsRoot = "/g/schematics";
const std::string kA = "/g/schematics/a.litematic";
const std::string kB = "/g/schematics/b.litematic";
const std::string kC = "/g/schematics/sub/c.litematic";

// The same blocks under different names: equal fingerprints, different bytes.
Bytes litematic_bytes(const std::string& name, const std::string& block) {
  UniversalSchematic schematic(name);
  Region region = Region::try_new(name, {0, 0, 0}, {2, 1, 1}).value();
  // The only cell that varies with `block`; the other one is stone in every result, so two calls
  // with the same `block` agree on all cells whatever their names.
  region.set_block(0, 0, 0, BlockState(block));
  region.set_block(1, 0, 0, BlockState("minecraft:stone"));
  schematic.add_region(std::move(region));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

// A picture as the back end sends one.
Bytes thumbnail_png(QSize size) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The format must be named: a buffer has no file name from which QImage could derive it.
  picture.save(&buffer, "PNG");
  return Bytes(png.begin(), png.end());
}

std::string_view name_of(const Command& command) {
  // Looked up by variant index, so the order must match the alternatives of Command: an
  // alternative inserted in the middle would shift every later name without a compile error. An
  // index of 20 or more makes at() throw instead of reading past the end.
  static constexpr std::array<std::string_view, 20> names = {
      "Files",   "Read",       "History",   "CanEdit",     "Restore", "Backups",     "RestoreBackup",
      "Write",   "Remove",     "Versions",  "GameVersion", "Schemes", "SaveSchemes", "Catalogs",
      "AddPack", "RemovePack", "SetSource", "SwapSources", "Names",   "Thumbnail"};
  return names.at(command.index());
}

using Backend = tervane_testkit::FakeStudioBackend<Command, Event>;

// Owns the worker, the view and the back end of one test. The hooks given to the view, and the
// viewers it makes through them, write into the counters and lists here, where the tests read
// them.
class StudioViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    // Set before any view exists, because several tests compare shown English text such as "Search
    // schematics".
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
    // A and B hold the same blocks and so form the one duplicate group; C is plain text that
    // cannot be decoded as a schematic.
    contents = {{kA, litematic_bytes("A", "minecraft:dirt")},
                {kB, litematic_bytes("B", "minecraft:dirt")},
                {kC, Bytes{'n', 'o', 't', ' ', 'n', 'b', 't'}}};
  }
  // The language is not tied to a fixture object, so the English of SetUp would otherwise carry
  // over into later tests of the same process.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese, {}); }

  // Builds a fresh view and back end but does not join them, so a test can still act on an
  // unconnected view. May be called again within one test, as the loops do; the earlier view and
  // back end are replaced. `capacity` bounds the channel between the two.
  StudioView& make(bool windowed, std::size_t capacity = kChannelCapacity) {
    StudioHooks hooks;
    hooks.on_ready = [this](StudioView&) { ++ready_calls; };
    hooks.on_open = [this](const std::string& file, std::uint64_t viewer) { loads.emplace_back(file, viewer); };
    hooks.make_viewer = [this](const std::string&, ViewerHooks viewer_hooks) {
      // Ids start at 1 and keep counting across make() calls, so no two viewers of a test share
      // one.
      auto viewer = std::make_unique<FakeViewer>(++viewers_made, this);
      // Asks for the load at once under the new viewer's id. That id is what a test later passes
      // to model_arrived() to say which viewer a preview is for.
      viewer_hooks.load(viewer->id());
      return viewer;
    };
    view = std::make_unique<StudioView>(worker, "game", kSchematicsRoot, windowed, std::move(hooks));
    auto [connection, ends] = make_connection(capacity);
    pending = std::move(connection);
    backend.emplace(std::move(ends.commands), std::move(ends.events));
    // Listings, logs and permissions answer at once; reads and the rest wait for the test.
    backend->script([this](const Command& command) -> std::optional<Event> {
      // `listing` is read when the command is answered, not when make() runs, so a test can
      // replace it and call files_changed() to deliver a new list.
      if (std::holds_alternative<command::Files>(command)) return event::Files{listing};
      if (std::holds_alternative<command::History>(command)) return event::History{std::vector<SchematicLogEntry>{}};
      if (std::holds_alternative<command::Backups>(command)) return event::Backups{std::vector<KeptBackup>{}};
      if (std::holds_alternative<command::CanEdit>(command)) return event::CanEdit{true};
      // No answer: the command stays in held() until the test picks it out.
      return std::nullopt;
    });
    return *view;
  }

  // Moves the connection out of `pending`, so it may be called once for each make().
  void connect() { view->connect(std::move(*pending)); }

  // Lets the back end take what was sent and the view apply what came back.
  void settle() {
    // One round is not enough, since an answer can cause the next command: the Files answer leads
    // to a Read, which needs another pump to be held. Decoding on the pool is not waited for; use
    // pump_until for that.
    for (int i = 0; i < 5; ++i) {
      backend->pump();
      QCoreApplication::processEvents();
    }
  }

  // In the order the reads were sent, repeats included: a scan's read and an open read of the same
  // file both appear.
  std::vector<std::string> held_reads() const {
    std::vector<std::string> out;
    for (const auto& c : backend->held()) {
      if (const auto* read = std::get_if<command::Read>(&c)) out.push_back(read->file);
    }
    return out;
  }

  // Gives the first match, so with two reads of one file held this is the older one. The index is
  // a position in the held list and goes stale once an earlier entry is answered.
  std::size_t held_index(const std::string& file) const {
    for (std::size_t i = 0; i < backend->held().size(); ++i) {
      const auto* read = std::get_if<command::Read>(&backend->held()[i]);
      if (read && read->file == file) return i;
    }
    // A fatal assertion needs a function returning void, so the failure is only recorded and the
    // caller goes on with index 0.
    ADD_FAILURE() << "no read held for " << file;
    return 0;
  }

  // Takes the bytes from `contents` at the time of the call, so a change made there reaches the
  // next answer. A file missing from the map throws. Only the size in the FileInfo follows the
  // bytes; tests that compare FileInfo values build their own.
  Event read_answer(const std::string& file) const {
    return event::Read{file, FileRead{contents.at(file), FileInfo{"00", contents.at(file).size(), 1}}};
  }

  // Answers the held read of `file` and waits until its decoding was applied.
  void answer_read(const std::string& file) {
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(backend->answer_held(held_index(file), read_answer(file)));
    // decoding() is also 0 before the answer has arrived, so the file must be among files() as
    // well. This holds for undecodable files too, since files() records the read and not the
    // decoding.
    ASSERT_TRUE(pump_until([&] { return view->files().contains(file) && view->decoding() == 0; }));
    // Applying a read can send more commands, such as the scan's next read or a thumbnail; this
    // brings them into the held list.
    settle();
  }

  // A view over `files` on one decoding worker, connected, with A read and decoded.
  void open_on_one_worker(std::vector<std::string> files) {
    // Must come before make(), which builds the view from `worker`. With a single worker, jobs
    // queued behind a blocked one wait, which the tests with a PoolGate rely on; a second worker
    // would let them pass.
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 1});
    listing = std::move(files);
    make(false);
    connect();
    settle();
    answer_read(kA);
  }

  template <class C>
  std::size_t held_of() const {
    // The first held command of kind C, with the same limits as held_index(): the position goes
    // stale, and a miss records a failure and returns 0.
    for (std::size_t i = 0; i < backend->held().size(); ++i) {
      if (std::holds_alternative<C>(backend->held()[i])) return i;
    }
    ADD_FAILURE() << "nothing of that kind held";
    return 0;
  }

  // Counts over seen(), so commands the script or the test has already answered are included.
  std::size_t count_of(std::string_view name) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(backend->seen(), [&](const Command& c) { return name_of(c) == name; }));
  }

  // A viewer that draws nothing and passes what the view tells it on to the fixture. The pointer
  // to the fixture is not owning.
  struct FakeViewer : Viewer {
    FakeViewer(std::uint64_t id, StudioViewTest* test) : id_(id), test_(test) {}
    std::uint64_t id() const override { return id_; }
    void set_focus(const viewport::Focus& focus) override { test_->focus = focus; }
    void remember_inspection(std::array<std::int32_t, 3>) override {}
    void show(const PreviewResult&) override { ++test_->previews_shown; }
    std::uint64_t id_;
    StudioViewTest* test_;
  };

  // Declared before `view`, so that the view built from it is destroyed first.
  runtime::Worker worker;
  std::map<std::string, Bytes> contents;
  Answer<std::vector<std::string>> listing = std::vector<std::string>{kA, kB, kC};
  std::unique_ptr<StudioView> view;
  std::optional<Connection> pending;
  std::optional<Backend> backend;
  int ready_calls = 0;
  // File and viewer id of each load asked for through on_open, in order.
  std::vector<std::pair<std::string, std::uint64_t>> loads;
  std::uint64_t viewers_made = 0;
  int previews_shown = 0;
  viewport::Focus focus;
};

TEST_F(StudioViewTest, ConnectSendsTheFirstCommandsAndMoreInTheWindow) {
  for (bool windowed : {false, true}) {
    make(windowed);
    view->files_changed();  // before connect: lost
    connect();
    backend->pump();
    std::vector<std::string> sent;
    for (const auto& c : backend->seen()) sent.emplace_back(name_of(c));
    // The whole list is compared, so an extra, missing or reordered command fails. Had the
    // files_changed() before connect() been kept, a second "Files" would appear here.
    std::vector<std::string> expected = {"Files", "History", "Backups", "CanEdit"};
    if (windowed) expected.insert(expected.end(), {"Names", "Schemes", "Versions", "GameVersion"});
    EXPECT_EQ(sent, expected) << (windowed ? "window" : "embedded");
  }
}

TEST_F(StudioViewTest, ScansOneFileAtATimeAndFindsOneDuplicateGroup) {
  make(false);
  connect();
  settle();
  EXPECT_TRUE(view->listing().ready());
  EXPECT_EQ(view->tree().files.size(), 3u);
  for (const auto& file : {kA, kB, kC}) {
    // Exactly one read is held at each step: the next one is sent only after the previous file was
    // answered and decoded. C passes through the same loop although it does not decode, so a
    // broken file does not stop the scan.
    ASSERT_EQ(held_reads(), std::vector<std::string>{file});
    EXPECT_EQ(view->scanning(), file);
    answer_read(file);
  }
  EXPECT_EQ(view->scanning(), std::nullopt);
  EXPECT_EQ(view->tree().duplicates(), (std::vector<std::vector<std::string>>{{kA, kB}}));
  EXPECT_FALSE(view->tree().fingerprint_of(kC));  // undecodable: stays unread, in no group
  EXPECT_EQ(view->infos().at(kA).name, "A");
  EXPECT_TRUE(view->inspection().idle());  // scanning opens nothing
}

TEST_F(StudioViewTest, PickingBWhileAIsReadAppliesOnlyB) {
  make(false);
  connect();
  settle();
  view->open_file(kA);
  view->open_file(kB);
  settle();
  EXPECT_EQ(view->opened(), kB);
  // The scan's read of A, the open read of A, the open read of B.
  ASSERT_EQ(held_reads(), (std::vector<std::string>{kA, kA, kB}));
  // Index 1 is the open read of A; held_index(kA) would give 0, the scan's read.
  backend->answer_held(1, read_answer(kA));
  ASSERT_TRUE(pump_until([&] { return view->tree().fingerprint_of(kA) != nullptr; }));
  // A's facts go into the tree and the files, but the inspection goes on waiting for B: opened()
  // names the picked file at once, while open() stays empty until that file is decoded.
  EXPECT_TRUE(view->inspection().reading());
  EXPECT_FALSE(view->open());
  EXPECT_TRUE(view->files().contains(kA));
  backend->answer_held(held_index(kB), read_answer(kB));
  ASSERT_TRUE(pump_until([&] { return view->inspection().ready() != nullptr; }));
  EXPECT_EQ(view->open()->file, kB);
  // A and B have equal blocks, so the name is what shows that B's bytes were applied.
  EXPECT_EQ(view->inspection().ready()->info.name, "B");
  EXPECT_EQ(view->inspection().ready()->stats.regions.size(), 1u);
}

TEST_F(StudioViewTest, AListWithoutTheOpenFileClearsItAndForgetsItsFacts) {
  make(true);
  connect();
  settle();
  view->select_file(kB);
  answer_read(kA);  // the scan's read
  backend->answer_held(held_index(kB), read_answer(kB));
  ASSERT_TRUE(pump_until([&] { return view->inspection().ready() != nullptr; }));
  ASSERT_NE(view->viewer(), nullptr);
  // The list is swapped first and then asked for again; the answer without B has to clear the
  // selection, the viewer, the inspection and B's entry in files() together.
  listing = std::vector<std::string>{kA};
  view->files_changed();
  settle();
  EXPECT_EQ(view->opened(), std::nullopt);
  EXPECT_EQ(view->viewer(), nullptr);
  EXPECT_FALSE(view->open());
  EXPECT_TRUE(view->inspection().idle());
  EXPECT_FALSE(view->files().contains(kB));
}

TEST_F(StudioViewTest, AWantedFileIsSelectedByTheListThatHoldsItAndForgottenByOneThatDoesNot) {
  make(false);
  // There is no list yet to find B in, so the choice is only remembered in wanted() until one
  // arrives.
  view->select_file(kB);
  EXPECT_EQ(view->wanted(), kB);
  connect();
  settle();
  EXPECT_EQ(view->opened(), kB);
  EXPECT_EQ(view->wanted(), std::nullopt);
  const auto reads = count_of("Read");
  view->select_file(kB);  // already open: nothing read again
  settle();
  EXPECT_EQ(count_of("Read"), reads);
  // Not in the current list, so it becomes wanted; the next list lacks it too, which drops the
  // wish but leaves the open B alone.
  view->select_file("/g/schematics/later.litematic");
  view->files_changed();
  settle();
  EXPECT_EQ(view->wanted(), std::nullopt);
  EXPECT_EQ(view->opened(), kB);
}

TEST_F(StudioViewTest, AChangedFingerprintForcesANewThumbnail) {
  listing = std::vector<std::string>{kA};
  make(false);
  connect();
  settle();
  // A thumbnail command carries the text of the file's fingerprint as its key, so the keys show
  // for which blocks each picture was asked.
  auto thumbnail_keys = [&] {
    std::vector<std::string> keys;
    for (const auto& c : backend->seen()) {
      if (const auto* t = std::get_if<command::Thumbnail>(&c)) keys.push_back(t->key);
    }
    return keys;
  };
  // Opening reads the file again while its fingerprint is known.
  auto read_again = [&] {
    // open_file() reads again even when the file is already open, unlike select_file(), which
    // would send nothing here.
    view->open_file(kA);
    backend->pump();
    ASSERT_TRUE(backend->answer_held(held_index(kA), read_answer(kA)));
    ASSERT_TRUE(pump_until([&] { return view->inspection().ready() != nullptr; }));
    settle();
  };
  answer_read(kA);
  ASSERT_EQ(thumbnail_keys(), std::vector<std::string>{view->tree().fingerprint_of(kA)->text()});
  backend->answer_held(held_of<command::Thumbnail>(), event::Thumbnail{thumbnail_png(QSize(4, 3)), kA});
  ASSERT_TRUE(pump_until([&] { return view->thumbnails().contains(kA); }));
  // The 4 by 3 size shows that the PNG was really decoded and not just noted as received.
  EXPECT_EQ(view->thumbnails().at(kA).size(), QSize(4, 3));

  read_again();  // same blocks: the cached picture stays, nothing is asked
  EXPECT_EQ(thumbnail_keys().size(), 1u);
  EXPECT_TRUE(view->thumbnails().contains(kA));

  contents[kA] = litematic_bytes("A", "minecraft:gold_block");
  read_again();
  const auto keys = thumbnail_keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1], view->tree().fingerprint_of(kA)->text());
  EXPECT_NE(keys[1], keys[0]);
  // The old picture goes as soon as the new fingerprint is known; the second thumbnail command has
  // not been answered yet.
  EXPECT_FALSE(view->thumbnails().contains(kA));
}

// Which files the thumbnail commands sent so far were for.
std::vector<std::string> thumbnails_asked(const Backend& backend) {
  // Taken from seen(), so answered commands stay in the list and a file asked for twice appears
  // twice.
  std::vector<std::string> files;
  for (const auto& c : backend.seen()) {
    if (const auto* t = std::get_if<command::Thumbnail>(&c)) files.push_back(t->file);
  }
  return files;
}

TEST_F(StudioViewTest, ChangedSourcesDrawEveryPictureAgainAndDropTheOneInFlight) {
  listing = std::vector<std::string>{kA, kB};
  make(false);
  connect();
  settle();
  answer_read(kA);
  answer_read(kB);
  // One thumbnail is in flight at a time, so each answer has to be for the file the view names in
  // thumbnail_asked(). The settle() afterwards lets the next request go out.
  auto answer_thumbnail = [&](const std::string& file) {
    ASSERT_EQ(view->thumbnail_asked(), file);
    ASSERT_TRUE(
        backend->answer_held(held_of<command::Thumbnail>(), event::Thumbnail{thumbnail_png(QSize(4, 3)), file}));
    settle();
  };
  answer_thumbnail(kA);
  ASSERT_TRUE(pump_until([&] { return view->thumbnails().contains(kA); }));

  // Failures and changes that leave the models alone keep the pictures.
  const std::vector<Event> unchanged = {event::PackAdded{"not a pack"},
                                        event::SourceSet{"/p", true, std::unexpected("denied")},
                                        event::SourcesChanged{false}, event::SourcesChanged{std::unexpected("denied")}};
  for (const auto& e : unchanged) {
    view->event(e);
    EXPECT_TRUE(view->thumbnails().contains(kA)) << e.index();
    EXPECT_EQ(view->thumbnail_stale(), std::nullopt) << e.index();
  }

  view->event(event::SourcesChanged{true});  // while B's picture is drawn
  EXPECT_TRUE(view->thumbnails().empty());
  // Pictures already shown can be dropped at once, but B's answer is still to come and was drawn
  // from the old sources; the mark makes the view discard it on arrival.
  EXPECT_EQ(view->thumbnail_stale(), kB);
  answer_thumbnail(kB);  // drawn with the old sources: dropped, asked again after A
  EXPECT_FALSE(view->thumbnails().contains(kB));
  EXPECT_EQ(view->thumbnail_stale(), std::nullopt);
  answer_thumbnail(kA);
  answer_thumbnail(kB);
  ASSERT_TRUE(pump_until([&] { return view->thumbnails().size() == 2; }));
  // B's first answer counts as asked although its picture was dropped, hence four requests for two
  // files.
  EXPECT_EQ(thumbnails_asked(*backend), (std::vector<std::string>{kA, kB, kA, kB}));

  // An added pack and a switched source redraw too.
  for (const Event& e : std::vector<Event>{event::PackAdded{std::nullopt}, event::SourceSet{"/p", false, {}}}) {
    const auto asked = thumbnails_asked(*backend).size();
    view->event(e);
    EXPECT_TRUE(view->thumbnails().empty()) << e.index();
    backend->pump();
    // Only one more request at first, although both pictures are gone: the second goes out after
    // the first is answered.
    EXPECT_EQ(thumbnails_asked(*backend).size(), asked + 1) << e.index();
    answer_thumbnail(std::string(*view->thumbnail_asked()));
    answer_thumbnail(std::string(*view->thumbnail_asked()));
    ASSERT_TRUE(pump_until([&] { return view->thumbnails().size() == 2; }));
  }
}

TEST_F(StudioViewTest, APictureStillDecodingWhenTheSourcesChangeIsDrawnAgain) {
  listing = std::vector<std::string>{kA};
  make(false);
  connect();
  settle();
  answer_read(kA);
  // Both workers wait, so the decoding of A's answer cannot finish before the change.
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<std::future<void>> held;
  // One job for each of the fixture's two workers; a free worker would decode the picture before
  // the sources change.
  for (int i = 0; i < 2; ++i) held.push_back(worker.pool->spawn([gate] { gate.wait(); }));
  ASSERT_TRUE(backend->answer_held(held_of<command::Thumbnail>(), event::Thumbnail{thumbnail_png(QSize(4, 3)), kA}));
  // The answer has been taken, so nothing is in flight any more, yet the picture is still queued
  // for decoding. A change now has to catch it in that state too.
  ASSERT_TRUE(pump_until([&] { return !view->thumbnail_asked(); }));
  view->event(event::SourcesChanged{true});
  open.set_value();
  // The repeated request is sent once the view has handled the change and the late decode, so the
  // back end is pumped on each turn to see it.
  ASSERT_TRUE(pump_until([&] {
    backend->pump();
    return thumbnails_asked(*backend).size() == 2;
  }));
  EXPECT_FALSE(view->thumbnails().contains(kA));  // the old picture is not kept
  EXPECT_EQ(view->thumbnail_asked(), kA);
}

// Holds the one worker until opened, so decodes queued behind it wait; opens when it goes.
class PoolGate {
 public:
  // Takes the future from open_, which therefore has to be declared before held_: members are
  // initialised in the order of their declaration.
  explicit PoolGate(tervane_runtime::WorkerPool& pool)
      : held_(pool.spawn([gate = open_.get_future().share()] { gate.wait(); })) {}
  PoolGate(const PoolGate&) = delete;
  PoolGate& operator=(const PoolGate&) = delete;
  // Frees the worker also when a failed assertion leaves the test early; the pool would otherwise
  // keep a job that waits.
  ~PoolGate() { open(); }
  void open() {
    // A second set_value() on the same promise throws, and the destructor calls open() again after
    // a test already has.
    if (opened_) return;
    opened_ = true;
    open_.set_value();
  }

 private:
  std::promise<void> open_;
  std::future<void> held_;
  bool opened_ = false;
};

// B is a copy of A when the scan reads it; the player changes it before B is read again on
// opening. Whatever order the two decodes end in, B's fingerprint and the FileInfo a removal is
// checked against come from one read: a stale copy's "Keep only" must be refused as a conflict,
// not move the changed file away.
TEST_F(StudioViewTest, TwoReadsOfOneFileKeepTheNewestReadsFingerprintAndFileInfo) {
  struct Case {
    const char* name;
    bool older_applied_first;  // the scan's decode ends before the open read arrives
    bool newer_decodes;        // else the changed file no longer decodes
  };
  const Case cases[] = {{"older decode ends after the newer read arrived", false, true},
                        {"newer read arrives after the older decode", true, true},
                        {"newer read does not decode", true, false}};
  // Two distinct values, so a check can tell which of the two reads a stored or sent FileInfo came
  // from.
  const FileInfo copy{"b1", 1, 1};
  const FileInfo changed{"b2", 2, 2};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open_on_one_worker({kA, kB});
    const Bytes newer = c.newer_decodes ? litematic_bytes("B", "minecraft:glass") : Bytes{'n', 'o', 't'};
    auto grouped = [&] { return !view->tree().duplicates().empty(); };

    std::optional<PoolGate> before_older;
    // Needed only where the older decode must still be waiting when the newer read arrives; in the
    // other cases it runs straight away.
    if (!c.older_applied_first) before_older.emplace(*worker.pool);
    ASSERT_TRUE(backend->answer_held(held_index(kB), event::Read{kB, FileRead{contents.at(kB), copy}}));
    ASSERT_TRUE(pump_until(
        [&] { return c.older_applied_first ? view->tree().fingerprint_of(kB) != nullptr : view->decoding() == 1U; }));
    settle();
    // Queued behind the older decode. In the first case the worker's queue is then first gate,
    // older decode, second gate, newer decode, so opening the first gate finishes the older decode
    // alone.
    PoolGate before_newer(*worker.pool);
    view->open_file(kB);
    backend->pump();
    ASSERT_TRUE(backend->answer_held(held_index(kB), event::Read{kB, FileRead{newer, changed}}));
    // Two decodes wait in the first case, both held by gates; in the others the older one is done
    // and one remains.
    ASSERT_TRUE(pump_until([&] { return view->decoding() == (c.older_applied_first ? 1U : 2U); }));
    if (before_older) {
      before_older->open();
      ASSERT_TRUE(pump_until([&] { return view->decoding() == 1U; }));
    }
    // Only the older read is decoded: a removal of B as a copy is checked against that read.
    if (grouped()) {
      view->remove({kB}, "dedupe", "");
      backend->pump();
      const command::Remove* removal = nullptr;
      for (const auto& held : backend->held()) {
        if (const auto* r = std::get_if<command::Remove>(&held)) removal = r;
      }
      ASSERT_NE(removal, nullptr);
      // The removal must carry the FileInfo of the read that made B look like a copy, not the
      // newer one that has arrived but is not decoded.
      EXPECT_EQ(removal->files.at(0).second, copy);
    }
    before_newer.open();
    ASSERT_TRUE(pump_until([&] { return view->decoding() == 0U; }));
    // Glass no longer matches A's dirt, and bytes that do not decode have no fingerprint, so B
    // leaves the group either way.
    EXPECT_FALSE(grouped());
    ASSERT_TRUE(view->files().contains(kB));  // read, so even a broken file can be deleted
    EXPECT_EQ(view->files().at(kB), changed);
    EXPECT_EQ(view->tree().fingerprint_of(kB) != nullptr, c.newer_decodes);
    view.reset();
  }
}

// The player overwrote A with a damaged file: its newest read fails to decode, and the card must
// not keep showing the blocks that were there, whether the picture came before or after.
TEST_F(StudioViewTest, ANewestReadThatNoLongerDecodesDropsTheOldPicture) {
  for (bool picture_first : {true, false}) {
    SCOPED_TRACE(picture_first ? "the picture was drawn" : "the picture arrives after the read");
    // The previous pass left damaged bytes here.
    contents[kA] = litematic_bytes("A", "minecraft:dirt");
    open_on_one_worker({kA});
    const std::size_t asked = held_of<command::Thumbnail>();
    auto answer_picture = [&](std::size_t index) {
      ASSERT_TRUE(backend->answer_held(index, event::Thumbnail{thumbnail_png(QSize(4, 3)), kA}));
      // An empty thumbnail_asked() means only that the answer was taken; its decoding may still be
      // queued.
      ASSERT_TRUE(pump_until([&] { return !view->thumbnail_asked(); }));
      worker.pool->spawn([] {}).wait();  // the one worker has drawn the picture
      settle();
    };
    if (picture_first) {
      answer_picture(asked);
      ASSERT_TRUE(view->thumbnails().contains(kA));
    }
    contents[kA] = Bytes{'n', 'o', 't', ' ', 'n', 'b', 't'};
    view->open_file(kA);
    backend->pump();
    ASSERT_TRUE(backend->answer_held(held_index(kA), read_answer(kA)));
    ASSERT_TRUE(pump_until([&] { return view->inspection().failed() != nullptr; }));
    // The picture was asked for while A still decoded; arriving after the failed read, it must not
    // be kept.
    if (!picture_first) answer_picture(held_of<command::Thumbnail>());
    EXPECT_FALSE(view->thumbnails().contains(kA));
    EXPECT_FALSE(view->infos().contains(kA));
    view.reset();
  }
}

// B is deleted while its newest read is still decoded: that decode must not bring B back into
// the files or a duplicate group, whether the listing without B comes before it or after.
TEST_F(StudioViewTest, ADecodeEndingAfterARemovalDoesNotBringTheFileBack) {
  for (bool listed_first : {false, true}) {
    SCOPED_TRACE(listed_first ? "the listing comes first" : "the decode comes first");
    open_on_one_worker({kA, kB});
    answer_read(kB);
    ASSERT_FALSE(view->tree().duplicates().empty());
    PoolGate gate(*worker.pool);
    view->open_file(kB);
    backend->pump();
    ASSERT_TRUE(backend->answer_held(held_index(kB), read_answer(kB)));
    // The read has arrived and its decode sits behind the gate, so the removal below overtakes it.
    ASSERT_TRUE(pump_until([&] { return view->decoding() == 1U; }));
    view->remove({kB}, "delete", "");
    backend->pump();
    // Changed before the removal is answered, so a listing asked for afterwards no longer holds B.
    listing = std::vector<std::string>{kA};
    const SchematicLogEntry entry{1, "delete", kB, "backups/x", "", std::nullopt, 1};
    ASSERT_TRUE(backend->answer_held(held_of<command::Remove>(), event::Removed{std::vector{entry}}));
    ASSERT_TRUE(pump_until([&] { return !view->writing(); }));
    // The new listing reaches the view only when the back end is pumped. Without this call the
    // decode is applied first, while the tree may still list B.
    if (listed_first) settle();
    gate.open();
    ASSERT_TRUE(pump_until([&] { return view->decoding() == 0U; }));
    EXPECT_TRUE(view->tree().duplicates().empty());
    settle();
    EXPECT_FALSE(view->tree().lists(kB));
    EXPECT_FALSE(view->files().contains(kB));
    EXPECT_TRUE(view->tree().duplicates().empty());
    view.reset();
  }
}

TEST_F(StudioViewTest, AFailedNamesOrSchemesAnswerKeepsTheOldTable) {
  make(true);
  connect();
  settle();
  view->event(event::Names{NameTables{{"en_us", {{"block.minecraft.stone", "Stone"}}}}});
  ReplaceSchemes saved;
  saved.recent = {"minecraft:stone"};
  view->event(event::Schemes{saved});
  // The pointer is compared as well, so a failed answer must keep the same table object and not
  // swap in an equal or empty one.
  const auto* table = view->names().get();
  view->event(event::Names{std::unexpected(std::string("names file unreadable"))});
  view->event(event::Schemes{std::unexpected(std::string("schemes unreadable"))});
  EXPECT_EQ(view->names().get(), table);
  EXPECT_EQ(view->names()->block("minecraft:stone", "en_us"), "Stone");
  EXPECT_EQ(view->schemes(), saved);
}

TEST_F(StudioViewTest, NothingAppliesAfterTheViewIsReleased) {
  make(false);
  connect();
  settle();
  ASSERT_EQ(held_reads().size(), 1u);
  backend->answer_held(0, read_answer(kA));  // its decoding may finish after the view is gone
  // Accepted while the view is alive but not yet delivered, so it is still pending when the view
  // goes.
  EXPECT_TRUE(backend->send(event::CanEdit{false}));
  auto commands = backend->commands();
  view.reset();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // There is no event to wait for, as the point is that nothing happens; the 100 ms give late
  // decodes and queued events time to show up.
  EXPECT_TRUE(commands->is_closed());                 // the back end learns the view has gone
  EXPECT_FALSE(backend->send(event::CanEdit{true}));  // and its events go nowhere
}

TEST_F(StudioViewTest, OnlyTheSecondConnectionsEventsReachTheView) {
  make(false);
  connect();
  auto [connection, ends] = make_connection();
  Backend second(std::move(ends.commands), std::move(ends.events));
  view->connect(std::move(connection));
  // The first back end's view has moved on: its events are refused, its commands closed.
  EXPECT_FALSE(backend->send(event::Files{std::vector<std::string>{kA}}));
  EXPECT_TRUE(backend->commands()->is_closed());
  second.send(event::Files{std::vector<std::string>{kB}});
  ASSERT_TRUE(pump_until([&] { return view->listing().ready() != nullptr; }));
  EXPECT_EQ(view->tree().files, std::vector<std::string>{kB});
  second.pump();
  ASSERT_FALSE(second.seen().empty());
  EXPECT_EQ(name_of(second.seen().front()), "Files");  // the new connection got the first commands
}

TEST_F(StudioViewTest, TheEmbeddedFormMakesNoViewerAndRefusesPreviews) {
  make(false);
  connect();
  settle();
  view->open_file(kA);
  EXPECT_EQ(view->viewer(), nullptr);
  EXPECT_TRUE(loads.empty());
  // Without a viewer there is no id that could match, so even a well-formed preview is refused and
  // sources() stays empty.
  EXPECT_FALSE(view->model_arrived(1, ModelPreview{}));
  EXPECT_EQ(view->sources(), std::nullopt);
}

TEST_F(StudioViewTest, TheWindowFormTakesPreviewsOnlyForItsCurrentViewer) {
  make(true);
  connect();
  settle();
  view->open_file(kA);
  view->open_file(kB);
  // Opening B makes a new viewer, so the pairs carry ids 1 for A and 2 for B, and only 2 is
  // current.
  ASSERT_EQ(loads.size(), 2u);
  const ProvidedSource bundle{ProvidedSource::Role::Bundle, "1.21", false, 900, 4000, 0, true};
  EXPECT_FALSE(view->model_arrived(loads[0].second, ModelPreview{{bundle}, nullptr}));
  EXPECT_EQ(view->sources(), std::nullopt);
  EXPECT_TRUE(view->model_arrived(loads[1].second, ModelPreview{{bundle}, nullptr}));
  EXPECT_EQ(view->sources(), std::vector<ProvidedSource>{bundle});
  // One call to show(): the refused preview never reached a viewer.
  EXPECT_EQ(previews_shown, 1);
  // A failure for the current viewer is taken too, hence true, and it clears the sources the
  // earlier preview had set.
  EXPECT_TRUE(view->model_arrived(loads[1].second, std::unexpected(std::string("no block assets"))));
  EXPECT_EQ(view->sources(), std::nullopt);
  view->set_chosen_block("minecraft:stone", false);
  view->set_hovered_block("minecraft:dirt");
  // The hovered block takes the focus over the chosen one.
  EXPECT_EQ(focus, (viewport::Focus{viewport::Focus::Mode::Fade, "minecraft:dirt"}));
}

TEST_F(StudioViewTest, OpenStudioAndDoubleClickAskForTheWindow) {
  make(false);
  std::vector<std::optional<std::string>> asked;
  view->set_on_open_window([&](std::optional<std::string> file) { asked.push_back(std::move(file)); });
  connect();
  settle();
  view->open_window_key();
  view->card_clicked(kB, /*double_click=*/false);
  view->card_clicked(kA, /*double_click=*/true);
  view->open_window_key();
  // The first key press comes with nothing open and asks without a file, the single click asks for
  // nothing, the double click asks for A, and the last key press passes on A because it is now
  // open.
  EXPECT_EQ(asked, (std::vector<std::optional<std::string>>{std::nullopt, kA, kA}));
  EXPECT_EQ(view->opened(), kA);
}

TEST_F(StudioViewTest, PrepareAnnouncesOnceAndMakesTheInputs) {
  make(false);
  for (int i = 0; i < 3; ++i) {
    view->prepare();
    // Run after each call so that an announcement posted to the event loop would be counted too;
    // three calls must still give one.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ready_calls, 1);
  ASSERT_NE(view->search_input(), nullptr);
  EXPECT_EQ(view->search_input()->placeholder, "Search schematics");
  i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  // A further prepare() puts the new language into the placeholder texts.
  view->prepare();
  EXPECT_EQ(view->search_input()->placeholder, "搜索原理图");
  EXPECT_EQ(view->blocks_input()->placeholder, "搜索方块");
}

TEST_F(StudioViewTest, AnalysisShowsWhatTheTabsShowInstead) {
  make(false);
  connect();
  settle();
  // std::get throws if the analysis holds anything other than a placeholder, which fails the test.
  auto line = [&] { return std::get<StudioView::Placeholder>(view->analysis()); };
  EXPECT_EQ(line().line, "Choose a schematic on the left first");
  view->open_file(kC);
  backend->pump();
  EXPECT_EQ(line().line, "Reading…");
  backend->answer_held(held_index(kC), event::Read{kC, std::unexpected(std::string("file is too large"))});
  ASSERT_TRUE(pump_until([&] { return view->inspection().failed() != nullptr; }));
  EXPECT_EQ(line().line, "Couldn't read this schematic");
  // The back end's own message is kept apart from the translated line and passed on unchanged.
  EXPECT_EQ(line().technical, "file is too large");
}

// A read that cannot be sent leaves nothing waiting: the scan can go on with the next list, and
// the open file says the back end is out of reach instead of reading forever.
TEST_F(StudioViewTest, UnsentReadsLeaveNothingWaiting) {
  for (bool closed : {true, false}) {
    // Four is the smallest capacity that works here: connect() sends Files, History, Backups and
    // CanEdit before the back end takes the first of them.
    make(false, /*capacity=*/4);
    connect();
    settle();
    ASSERT_EQ(held_reads().size(), 1u);
    backend->answer_held(0, read_answer(kA));
    // Done before the event loop runs again, so the channel is already unusable when A's result
    // makes the scan want to send its next read.
    if (closed) {
      backend->commands()->close();
    } else {
      // Fills the channel until try_send() refuses.
      while (backend->commands()->try_send(command::CanEdit{})) {
      }
    }
    ASSERT_TRUE(pump_until([&] { return view->tree().fingerprint_of(kA) != nullptr; }));
    EXPECT_EQ(view->scanning(), std::nullopt) << (closed ? "closed" : "full");
    view->open_file(kB);
    // Checked without pumping: the failed send has to show at once, as no answer will ever come to
    // end the reading.
    ASSERT_NE(view->inspection().failed(), nullptr);
    EXPECT_EQ(*view->inspection().failed(), "The studio's back end can't be reached, so the file wasn't read");
    if (!closed) {
      // Room again: the next list queues the unread files and the scan resumes.
      backend->pump();
      view->files_changed();
      settle();
      EXPECT_TRUE(view->scanning().has_value());
    }
  }
}

}  // namespace
}  // namespace tervane_ui::schematic_studio
