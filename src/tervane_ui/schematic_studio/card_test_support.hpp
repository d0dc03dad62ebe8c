// A studio window over the fake back end with a scriptable viewer, for the materials' and the
// inspection card's tests: the test sets the viewer's facts and answers its icon requests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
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
#include "tervane_ui/schematic_studio/window.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::testing_card {

inline const std::string kCardRoot = "/g/schematics";

// A schematic holding `count` cells of each block, one row of cells per block (the rest air).
inline Bytes blocks_bytes(const std::vector<std::pair<std::string, int>>& blocks) {
  kelvara::universal_schematic::UniversalSchematic schematic("fixture");
  int widest = 1;
  for (const auto& [name, count] : blocks) widest = std::max(widest, count);
  auto region = kelvara::region::Region::try_new("fixture", {0, 0, 0},
                                                 {widest, 1, std::max<int>(1, static_cast<int>(blocks.size()))})
                    .value();
  for (std::size_t z = 0; z < blocks.size(); ++z) {
    for (int x = 0; x < blocks[z].second; ++x) {
      region.set_block(x, 0, static_cast<int>(z), kelvara::block_state::BlockState(blocks[z].first));
    }
  }
  schematic.add_region(std::move(region));
  return tervane_schematic::document::to_litematic_bytes(schematic).value();
}

// What the test asked of the viewer and can answer.
struct ViewerLog {
  ViewerFacts facts;
  std::vector<viewport::Focus> focus;
  std::vector<Cell3> remembered;
  int let_go = 0;
  int cleared = 0;
  bool worker = true;  // icon requests are taken
  bool with_widget = false;  // the viewer shows a widget of its own in the viewport
  struct Ask {
    std::vector<std::string> ids;
    std::uint32_t size = 0;
    IconsDone done;
  };
  std::vector<Ask> icons;
  std::vector<Ask> items;
};

class ScriptedViewer final : public Viewer {
  // As big as a real display: the next one is likely made where the last one was.
  struct Display : QWidget {
    std::array<char, 3000> room{};
  };

 public:
  ScriptedViewer(std::uint64_t id, ViewerLog& log) : id_(id), log_(log) {}
  ~ScriptedViewer() override { delete widget_.data(); }
  ScriptedViewer(const ScriptedViewer&) = delete;
  ScriptedViewer& operator=(const ScriptedViewer&) = delete;
  QWidget* widget() override {
    if (!log_.with_widget) return nullptr;
    if (!widget_) widget_ = new Display;  // made when first shown, as the real display is
    return widget_.data();
  }
  std::uint64_t id() const override { return id_; }
  void set_focus(const viewport::Focus& focus) override {
    if (log_.focus.empty() || log_.focus.back() != focus) log_.focus.push_back(focus);
  }
  void remember_inspection(Cell3 position) override { log_.remembered.push_back(position); }
  void show(const PreviewResult& /*preview*/) override {}
  ViewerFacts facts() const override { return log_.facts; }
  void let_go() override { ++log_.let_go; }
  void clear_selection() override { ++log_.cleared; }
  bool icons(std::vector<std::string> states, std::uint32_t size, IconsDone done) override {
    if (!log_.worker) return false;
    log_.icons.push_back({std::move(states), size, std::move(done)});
    return true;
  }
  bool item_icons(std::vector<std::string> ids, std::uint32_t size, IconsDone done) override {
    if (!log_.worker) return false;
    log_.items.push_back({std::move(ids), size, std::move(done)});
    return true;
  }

 private:
  std::uint64_t id_;
  ViewerLog& log_;
  QPointer<QWidget> widget_;
};

// A 2 × 2 frame of one colour.
inline IconFrame solid_frame() { return IconFrame{2, 2, std::vector<std::uint8_t>(16, 200)}; }

class CardWindowFixture : public ::testing::Test {
 protected:
  using Backend = tervane_testkit::FakeStudioBackend<Command, Event>;

  bool app_ = (tervane_ui::testing::test_app(), true);

  void SetUp() override {
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  }
  void TearDown() override {
    window.reset();
    if (worker.pool) worker.pool->shutdown();
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  StudioWindow& open(std::optional<std::string> file = std::nullopt) {
    auto [connection, ends] = make_connection(kChannelCapacity);
    backend.emplace(std::move(ends.commands), std::move(ends.events));
    backend->script([this](const Command& command) -> std::optional<Event> {
      if (std::holds_alternative<command::Files>(command)) {
        std::vector<std::string> listed;
        for (const auto& [path, bytes] : contents) listed.push_back(path);
        return event::Files{listed};
      }
      if (std::holds_alternative<command::History>(command)) return event::History{std::vector<SchematicLogEntry>{}};
      if (std::holds_alternative<command::Backups>(command)) return event::Backups{std::vector<KeptBackup>{}};
      if (std::holds_alternative<command::CanEdit>(command)) return event::CanEdit{true};
      if (const auto* read = std::get_if<command::Read>(&command); read && !hold_reads) {
        const auto& bytes = contents.at(read->file);
        return event::Read{read->file, FileRead{bytes, FileInfo{"00", bytes.size(), 1}}};
      }
      return std::nullopt;
    });
    StudioWindowHooks hooks;
    hooks.make_viewer = [this](const std::string& /*file*/, ViewerHooks viewer_hooks) {
      changed_hook = viewer_hooks.changed;
      return std::make_unique<ScriptedViewer>(++viewers_made, log);
    };
    hooks.bodies.replace_for = [this](StudioView& /*view*/, const std::string& what) { replaced.push_back(what); };
    window = std::make_unique<StudioWindow>(worker, "game", kCardRoot, std::move(file), std::move(hooks),
                                            std::move(connection));
    window->resize(1024, 720);
    return *window;
  }

  StudioView& view() const { return window->view(); }

  void settle() {
    for (int i = 0; i < 6; ++i) {
      backend->pump();
      tervane_ui::testing::pump_until([&] { return view().decoding() == 0; });
      QCoreApplication::processEvents();
    }
  }

  // Tells the studio its viewer changed, as the viewer's change hook does, and lets it apply.
  void viewer_changed() {
    if (changed_hook) changed_hook();
    settle();
  }

  runtime::Worker worker;
  std::map<std::string, Bytes> contents;
  bool hold_reads = false;
  std::optional<Backend> backend;
  std::unique_ptr<StudioWindow> window;
  ViewerLog log;
  std::function<void()> changed_hook;
  std::uint64_t viewers_made = 0;
  std::vector<std::string> replaced;
};

}  // namespace tervane_ui::schematic_studio::testing_card
