// A studio window over the fake back end and a fake viewer, for the window's tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvara/universal_schematic.hpp"
#include "tervane_schematic/document.hpp"
#include "tervane_testkit/fake_studio_backend.hpp"
#include "tervane_ui/schematic_studio/schematic_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/schematic_studio/window.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::testing_window {

inline const std::string kWindowRoot = "/g/schematics";

using test_schematics::schematic_bytes;

// Discards the focus, inspection and preview calls, and answers `facts()` through a reference to
// the caller's object. In the fixture that is the `facts` member, so a test that changes it after
// opening changes what a live viewer reports. The object has to outlive the viewer.
class FakeWindowViewer final : public Viewer {
 public:
  FakeWindowViewer(std::uint64_t id, const ViewerFacts& facts) : id_(id), facts_(facts) {}
  std::uint64_t id() const override { return id_; }
  void set_focus(const viewport::Focus& /*focus*/) override {}
  void remember_inspection(std::array<std::int32_t, 3> /*position*/) override {}
  void show(const PreviewResult& /*preview*/) override {}
  ViewerFacts facts() const override { return facts_; }

 private:
  std::uint64_t id_;
  const ViewerFacts& facts_;
};

// Builds a window wired to a scripted back end. A test fills `contents`, `listing` or the flags,
// calls `open()`, then `settle()` to let commands and answers go through. `view()` dereferences
// `window`, so `open()` has to come first.
class StudioWindowFixture : public ::testing::Test {
 protected:
  using Backend = tervane_testkit::FakeStudioBackend<Command, Event>;

  // As the first member this runs before the others are initialised; the comma expression calls
  // `test_app()` for its effect and stores true.
  bool app_ = (tervane_ui::testing::test_app(), true);

  void SetUp() override {
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  }
  void TearDown() override {
    // The window goes first, while the pool and the fixture members that its hooks reach through
    // `this` still exist.
    window.reset();
    // Jobs still running at exit would outlive the libraries they use.
    if (worker.pool) worker.pool->shutdown();
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  StudioWindow& open(std::optional<std::string> file = std::nullopt, bool with_viewer = true) {
    auto [connection, ends] = make_connection(kChannelCapacity);
    backend.emplace(std::move(ends.commands), std::move(ends.events));
    // The script reads the fixture's members at the time of each answer, so a test can change them
    // between commands. Commands not named here, such as Write, and reads while `hold_reads` is
    // set get nullopt.
    backend->script([this](const Command& command) -> std::optional<Event> {
      if (std::holds_alternative<command::Files>(command)) return event::Files{listing};
      if (std::holds_alternative<command::History>(command)) return event::History{std::vector<SchematicLogEntry>{}};
      if (std::holds_alternative<command::Backups>(command)) return event::Backups{std::vector<KeptBackup>{}};
      if (std::holds_alternative<command::CanEdit>(command)) return event::CanEdit{allowed};
      if (const auto* read = std::get_if<command::Read>(&command); read && !hold_reads) {
        if (auto found = contents.find(read->file); found != contents.end()) {
          // Apart from the size, the info is the same whatever the bytes are: a file of 10 bytes
          // gets FileInfo{"00", 10, 1}.
          return event::Read{read->file, FileRead{found->second, FileInfo{"00", found->second.size(), 1}}};
        }
        return event::Read{read->file, std::unexpected(std::string("no such file"))};
      }
      return std::nullopt;
    });
    StudioWindowHooks hooks;
    hooks.on_action = [this](const StudioAction& action) { actions.push_back(action); };
    if (with_viewer) {
      hooks.make_viewer = [this](const std::string& /*file*/, ViewerHooks /*viewer_hooks*/) {
        return std::make_unique<FakeWindowViewer>(++viewers_made, facts);
      };
    }
    hooks.launchers = launchers;
    hooks.bodies.now = [this] { return now; };
    window = std::make_unique<StudioWindow>(worker, "game", kWindowRoot, std::move(file), std::move(hooks),
                                            std::move(connection));
    window->resize(1024, 720);
    return *window;
  }

  StudioView& view() const { return window->view(); }

  // Lets the back end answer and the window apply it, decoding included.
  void settle() {
    // An answer can make the view send further commands, so one pump is not enough. Each round
    // answers, waits for decoding to end and runs the queued Qt events; six is a fixed bound, and
    // a longer chain of commands may be left unfinished.
    for (int i = 0; i < 6; ++i) {
      backend->pump();
      tervane_ui::testing::pump_until([&] { return view().decoding() == 0; });
      QCoreApplication::processEvents();
    }
  }

  runtime::Worker worker;
  std::map<std::string, Bytes> contents;
  Answer<std::vector<std::string>> listing = std::vector<std::string>{};
  bool allowed = true;
  bool hold_reads = false;
  std::optional<Backend> backend;
  std::unique_ptr<StudioWindow> window;
  std::vector<StudioAction> actions;
  Launchers launchers;
  ViewerFacts facts;
  std::uint64_t viewers_made = 0;
  std::uint64_t now = 1'700'000'000;
};

}  // namespace tervane_ui::schematic_studio::testing_window
