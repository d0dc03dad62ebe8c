// For the tests of versions, sources and the dialog launchers: a studio view in its window form
// over a scripted back end (it answers the listing, reads, log, backups, permission and schemes;
// holds versions, the game's version, catalogues and source changes for the test to answer),
// fake viewers, fake dialogs behind the dialog seam, and fake file panels.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_testkit/fake_studio_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/ops_test_support.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::launch_testing {

using Versions = std::vector<std::pair<std::string, std::uint32_t>>;

// A one-region schematic of `blocks` recording `data_version` (none: records nothing).
inline Bytes versioned_bytes(std::optional<std::int32_t> data_version, const std::vector<std::string>& blocks,
                             const std::string& name = "Tower") {
  kelvara::universal_schematic::UniversalSchematic schematic(name);
  // Three fixed or given metadata texts follow. The description holds a line break and ends in a
  // space, so code that trims it or joins its lines gives a different text from the one stored
  // here.
  schematic.metadata.name = name;
  schematic.metadata.author = "Ann";
  schematic.metadata.description = "two\nlines ";
  // Without a version the field keeps what the constructor left there.
  if (data_version) schematic.metadata.data_version = *data_version;
  // The region is one block high and deep and as long as the list: three names give a size of 3 by
  // 1 by 1, with the blocks at x 0, 1 and 2.
  auto region =
      kelvara::region::Region::try_new("main", {0, 0, 0}, {static_cast<int>(blocks.size()), 1, 1}).value();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    region.set_block(static_cast<int>(i), 0, 0, kelvara::block_state::BlockState(blocks[i]));
  }
  schematic.add_region(std::move(region));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

// Adds one variant for each name and leaves the second half of the pair null, so a test using this
// pair gets no second catalogue to read.
inline CatalogPair catalog_of(const std::vector<std::string>& blocks) {
  auto catalog = std::make_shared<tervane_block_assets::BlockCatalog>();
  for (const auto& block : blocks) catalog->add_variant(block, "");
  return {catalog, nullptr};
}

// Keeps nothing but the id it was built with. Focus, remembered positions and previews are
// dropped, so a test can't read them back from here; it tells viewers apart by id.
class FakeViewer final : public Viewer {
 public:
  explicit FakeViewer(std::uint64_t id) : id_(id) {}
  std::uint64_t id() const override { return id_; }
  void set_focus(const viewport::Focus& /*focus*/) override {}
  void remember_inspection(std::array<std::int32_t, 3> /*position*/) override {}
  void show(const PreviewResult& /*preview*/) override {}

 private:
  std::uint64_t id_;
};

// Records what the view tells the convert dialog. The fields are public: a test reads them, and
// sets `waiting` itself, since no method here fills it.
struct FakeConvert final : ConvertPort {
  // `target` is copied from the member `setup`, not from the moved-from `s`. That works because
  // `setup` is declared first and so is initialised first.
  explicit FakeConvert(ConvertSetup s) : setup(std::move(s)), target(setup.target) {}
  void set_versions(const Loaded<VersionList>& versions) override {
    shown = versions;
    // The target is preselected when the list is ready, holds that version and no conversion is
    // waiting. A later list without the target leaves the earlier preselection as it was.
    if (const auto* list = versions.ready(); list && target && !waiting) {
      if (std::ranges::find(*list, *target, &VersionList::value_type::first) != list->end()) preselected = target;
    }
  }
  bool has_target() const override { return target.has_value(); }
  void set_target(std::string version) override { target = std::move(version); }
  std::optional<std::string> waiting_for() const override { return waiting; }
  void convert(const std::string& version, std::int32_t data_version, std::optional<CatalogPair> catalogs,
               std::optional<std::string> error) override {
    // Of the catalogues just their presence is kept. Clearing `waiting` afterwards lets a
    // following set_versions() preselect again.
    converted.push_back({version, data_version, catalogs.has_value(), error});
    waiting.reset();
  }
  struct Converted {
    std::string version;
    std::int32_t data_version = 0;
    bool catalogs = false;
    std::optional<std::string> error;
  };
  ConvertSetup setup;
  std::optional<std::string> target;
  std::optional<std::string> preselected;
  std::optional<std::string> waiting;
  std::optional<Loaded<VersionList>> shown;
  std::vector<Converted> converted;
};

// Records the calls to the replace dialog. preset() adds one row to those there, while
// preset_many() replaces the rows, so a test that mixes them must mind the order.
struct FakeReplace final : ReplacePort {
  explicit FakeReplace(ReplaceSetup s) : setup(std::move(s)) {}
  void preset(std::string block, std::vector<std::pair<std::string, std::string>> properties) override {
    rows.push_back(std::move(block));
    preset_properties = std::move(properties);
  }
  void preset_many(std::vector<std::string> blocks, std::map<std::string, std::string> suggestions) override {
    rows = std::move(blocks);
    suggested = std::move(suggestions);
  }
  void set_catalog(Answer<CatalogPair> answer) override { catalog = std::move(answer); }
  bool has_catalog() const override { return catalog.has_value(); }
  // The parameter hides the member of the same name, hence `this->`.
  void set_schemes(ReplaceSchemes schemes) override { this->schemes = std::move(schemes); }
  ReplaceSetup setup;
  std::vector<std::string> rows;
  std::vector<std::pair<std::string, std::string>> preset_properties;
  std::map<std::string, std::string> suggested;
  std::optional<Answer<CatalogPair>> catalog;
  std::optional<ReplaceSchemes> schemes;
};

// No panel opens. Requests pile up in `opened` and `saves`, but just the newest callback of each
// kind is kept; a test calls it to play the user's choice.
class FakePanels final : public platform::FilePanels {
 public:
  void open(const platform::OpenOptions& options,
            std::function<void(std::vector<std::filesystem::path>)> done) override {
    opened.push_back(options);
    open_done = std::move(done);
  }
  void save(const std::filesystem::path& folder, const std::string& name,
            std::function<void(std::optional<std::filesystem::path>)> done) override {
    saves.emplace_back(folder, name);
    save_done = std::move(done);
  }
  std::vector<platform::OpenOptions> opened;
  std::function<void(std::vector<std::filesystem::path>)> open_done;
  std::vector<std::pair<std::filesystem::path, std::string>> saves;
  std::function<void(std::optional<std::filesystem::path>)> save_done;
};

// A test fills `contents` and the other answers, calls start(), acts on the view, and then uses
// settle(), answer() or know() to move things on. The fixture owns both ends: the view and the
// fake back end it talks to.
class StudioLaunchFixture : public ::testing::Test {
 protected:
  using Backend = tervane_testkit::FakeStudioBackend<Command, Event>;

  // Declared first, so the application exists before the fields below are built. The comma
  // expression throws away the result of test_app() and stores true.
  bool app_ = (tervane_ui::testing::test_app(), true);

  void SetUp() override {
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  }
  void TearDown() override {
    // The view goes first: it was given a pointer to `panels`, which is declared after it and
    // would otherwise be destroyed before it. It also has to be gone before its worker pool shuts
    // down.
    view.reset();
    alive.clear();
    if (worker.pool) worker.pool->shutdown();
    // The language is not part of the fixture and would carry over into the next test in the same
    // process.
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  // Dialogs, panels, environment and script are in place before connect(), so commands the view
  // sends on connecting already find their answers. Returns once the first exchange has settled.
  StudioView& start(bool windowed = true) {
    StudioHooks hooks;
    hooks.on_open = [this](const std::string& file, std::uint64_t viewer) { previews.emplace_back(file, viewer); };
    hooks.make_viewer = [this](const std::string& /*file*/, const ViewerHooks& /*hooks*/) {
      return std::make_unique<FakeViewer>(++viewers_made);
    };
    view = std::make_unique<StudioView>(worker, "game", root, windowed, std::move(hooks));
    view->set_dialogs(dialogs());
    view->set_panels(&panels);
    // Looks names up in the test's own map, not in the process environment; a name not in the map
    // counts as unset.
    view->set_environment([this](const char* name) -> std::optional<std::string> {
      auto found = environment.find(name);
      return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
    auto [connection, ends] = make_connection();
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    backend->script([this](const Command& command) -> std::optional<Event> {
      if (std::holds_alternative<command::Files>(command)) return event::Files{listing()};
      if (std::holds_alternative<command::History>(command)) return event::History{std::vector<SchematicLogEntry>{}};
      if (std::holds_alternative<command::Backups>(command)) return event::Backups{std::vector<KeptBackup>{}};
      if (std::holds_alternative<command::CanEdit>(command)) return event::CanEdit{can_edit};
      if (std::holds_alternative<command::Names>(command)) return event::Names{std::unexpected(std::string("none"))};
      if (std::holds_alternative<command::Schemes>(command)) return event::Schemes{stored};
      // Echoes the saved schemes without changing `stored`, so a later Schemes command still gets
      // the value the test put there.
      if (const auto* save = std::get_if<command::SaveSchemes>(&command)) return event::Schemes{save->schemes};
      if (const auto* read = std::get_if<command::Read>(&command)) {
        auto found = contents.find(read->file);
        if (found == contents.end()) return event::Read{read->file, std::unexpected(std::string("not a file"))};
        // The first FileInfo value is the same for each file; just the size follows the contents.
        // Tests that need to tell two reads apart must do so by size or bytes.
        return event::Read{read->file, FileRead{found->second, FileInfo{"sha", found->second.size(), 1}}};
      }
      // A command without an answer here is held, until a test replies through answer().
      return std::nullopt;
    });
    view->connect(std::move(connection));
    settle();
    return *view;
  }

  // Built from the map when the command arrives, so names come sorted and a change to `contents`
  // shows in the next listing.
  std::vector<std::string> listing() const {
    std::vector<std::string> out;
    for (const auto& entry : contents) out.push_back(entry.first);
    return out;
  }

  // `alive` owns each dialog and the view gets a weak pointer, as with real windows that can close
  // by themselves. The lists such as `converts` are weak too: they show whether a dialog still
  // lives.
  StudioDialogs dialogs() {
    StudioDialogs out;
    out.convert = [this](ConvertSetup setup) -> std::weak_ptr<ConvertPort> {
      auto dialog = std::make_shared<FakeConvert>(std::move(setup));
      alive.push_back(dialog);
      converts.push_back(dialog);
      return dialog;
    };
    out.replace = [this](ReplaceSetup setup) -> std::weak_ptr<ReplacePort> {
      auto dialog = std::make_shared<FakeReplace>(std::move(setup));
      alive.push_back(dialog);
      replaces.push_back(dialog);
      return dialog;
    };
    // This dialog and the next two have no port to fake: the setup itself is the kept object, and
    // a test calls or reads it directly.
    out.metadata = [this](MetadataSetup setup) -> std::weak_ptr<void> {
      auto dialog = std::make_shared<MetadataSetup>(std::move(setup));
      alive.push_back(dialog);
      metadata.push_back(dialog);
      return dialog;
    };
    out.pack_path = [this](PackPathSetup setup) -> std::weak_ptr<void> {
      auto dialog = std::make_shared<PackPathSetup>(std::move(setup));
      alive.push_back(dialog);
      pack_paths.push_back(dialog);
      return dialog;
    };
    out.png_export = [this](ExportSetup setup) -> std::weak_ptr<void> {
      auto dialog = std::make_shared<ExportSetup>(std::move(setup));
      alive.push_back(dialog);
      exports.push_back(dialog);
      return dialog;
    };
    out.close = [this] {
      ++closed;
      alive.clear();
    };
    return out;
  }

  // Lets the back end take what was sent and the view apply what came back, decodes and jobs included.
  void settle() {
    // One quiet moment isn't the end, as applying an answer may send new commands or start a job;
    // hence four rounds. A failed assertion leaves just this function, and the caller runs on.
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(tervane_ui::testing::pump_until([&] {
        QCoreApplication::processEvents();
        return backend->pump() == 0 && view->decoding() == 0 && !view->scanning();
      }));
      QCoreApplication::processEvents();
    }
  }

  // Needs `file` in the listing the view already has. Otherwise select_file() merely remembers the
  // name and the assertion fails. A file that is already open is not read again.
  void open(const std::string& file) {
    view->select_file(file);
    settle();
    ASSERT_TRUE(view->inspection().ready() != nullptr) << file;
  }

  // Answers the first held command of kind C.
  template <class C>
  void answer(Event event) {
    // Pumping first moves commands just sent into the held list. The loop returns right after
    // answering, because settle() may change the list it walks.
    backend->pump();
    for (std::size_t i = 0; i < backend->held().size(); ++i) {
      if (std::holds_alternative<C>(backend->held()[i])) {
        ASSERT_TRUE(backend->answer_held(i, std::move(event)));
        settle();
        return;
      }
    }
    FAIL() << "nothing of that kind held";
  }
  template <class C>
  std::vector<C> held() {
    backend->pump();
    std::vector<C> out;
    for (const auto& command : backend->held()) {
      if (const auto* c = std::get_if<C>(&command)) out.push_back(*c);
    }
    return out;
  }
  std::size_t seen(std::string_view name) {
    backend->pump();
    return static_cast<std::size_t>(std::ranges::count_if(
        backend->seen(), [&](const Command& c) { return ops_testing::command_name(c) == name; }));
  }

  // Both version answers: the list and the game's version.
  void know(const Versions& known, const std::string& game) {
    // Both commands must be held by now, or answer() fails the test. The view has settled on the
    // list before the game's version reaches it.
    answer<command::Versions>(event::Versions{known});
    answer<command::GameVersion>(event::GameVersion{game});
  }

  std::string root = "/g/schematics";
  std::map<std::string, Bytes> contents;
  std::map<std::string, std::string> environment;
  ReplaceSchemes stored;
  bool can_edit = true;
  runtime::Worker worker;
  std::unique_ptr<StudioView> view;
  std::unique_ptr<Backend> backend;
  FakePanels panels;
  std::uint64_t viewers_made = 0;
  std::vector<std::pair<std::string, std::uint64_t>> previews;
  std::vector<std::shared_ptr<void>> alive;  // the open dialogs; `close` lets them go
  std::vector<std::weak_ptr<FakeConvert>> converts;
  std::vector<std::weak_ptr<FakeReplace>> replaces;
  std::vector<std::weak_ptr<MetadataSetup>> metadata;
  std::vector<std::weak_ptr<PackPathSetup>> pack_paths;
  std::vector<std::weak_ptr<ExportSetup>> exports;
  int closed = 0;
};

}  // namespace tervane_ui::schematic_studio::launch_testing
