// For the tests of writes, removals and the history: a studio view over a scripted back end
// that lists `listing`, answers reads from `contents` at once (each file's version in its
// `FileInfo`), answers the log, the backups and the write permission from the fixture's fields,
// and holds writes, removals and restores for the test to answer.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tervane_schematic/document.hpp"
#include "tervane_testkit/fake_studio_backend.hpp"
#include "tervane_ui/schematic_studio/schematic_test_support.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::schematic_studio::ops_testing {

using test_schematics::schematic_bytes;

// The names stand in the order of the alternatives in Command, because index() is the position in
// the variant: 0 is "Files", 8 is "Remove". A new alternative needs its name at the same position,
// and at() throws for an index past the table.
inline std::string_view command_name(const Command& command) {
  static constexpr std::array<std::string_view, 20> names = {
      "Files",   "Read",       "History",   "CanEdit",     "Restore", "Backups", "RestoreBackup",
      "Write",   "Remove",     "Versions",  "GameVersion", "Schemes", "SaveSchemes", "Catalogs",
      "AddPack", "RemovePack", "SetSource", "SwapSources", "Names",   "Thumbnail"};
  return names.at(command.index());
}

// The arguments come in the order the tests vary them, which is not the order of the struct. The
// field before `line` is left empty.
inline SchematicLogEntry log_entry(std::uint64_t line, std::string operation, std::string file,
                                   std::optional<std::string> backup, std::string summary = {},
                                   std::uint64_t time = 1000) {
  return SchematicLogEntry{time, std::move(operation), std::move(file), std::move(backup), std::move(summary),
                           std::nullopt, line};
}

// Tests set the fields first, then call start(), then act and answer. The script reads the fields
// when a command arrives, so a later change is seen the next time the view asks.
class StudioOpsFixture : public ::testing::Test {
 protected:
  using Backend = tervane_testkit::FakeStudioBackend<Command, Event>;

  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English, {});
    worker.pool = std::make_shared<tervane_runtime::WorkerPool>(tervane_runtime::WorkerPoolOptions{.workers = 2});
  }
  // The view goes while the worker and the back end still exist. The language is set for the whole
  // process, so it is put back for the tests that follow.
  void TearDown() override {
    view.reset();
    i18n::apply_language(i18n::Language::SimplifiedChinese, {});
  }

  // A view over the scripted back end, connected and settled.
  StudioView& start() {
    // A second call replaces the view and then the back end, which lets one test run several
    // passes.
    view = std::make_unique<StudioView>(worker, "game", root, false, StudioHooks{});
    auto [connection, ends] = make_connection();
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    // Returning an event answers at once, while nullopt puts the command on the held list. The
    // script is in place before connect(), so the first commands already find it.
    backend->script([this](const Command& command) -> std::optional<Event> {
      if (std::holds_alternative<command::Files>(command)) return event::Files{listing};
      if (std::holds_alternative<command::History>(command)) return event::History{log};
      if (std::holds_alternative<command::Backups>(command)) return event::Backups{kept};
      if (std::holds_alternative<command::CanEdit>(command)) return event::CanEdit{can_edit};
      if (const auto* read = std::get_if<command::Read>(&command)) {
        auto found = contents.find(read->file);
        // A listed file without contents gets an error and not silence; a read left unanswered
        // would keep settle() waiting.
        if (found == contents.end()) return event::Read{read->file, std::unexpected(std::string("not a file"))};
        return event::Read{read->file, FileRead{found->second, info_of(read->file)}};
      }
      return std::nullopt;
    });
    view->connect(std::move(connection));
    settle();
    return *view;
  }

  // A file without an entry in `versions` counts as version 0 and gives "sha0"; setting 3 gives
  // "sha3". The path must be in `contents`, as at() throws otherwise.
  FileInfo info_of(const std::string& file) const {
    auto v = versions.find(file);
    return FileInfo{"sha" + std::to_string(v == versions.end() ? 0 : v->second), contents.at(file).size(), 1};
  }

  // Lets the back end take what was sent and the view apply what came back, decodes included.
  void settle() {
    // Applying one answer can send further commands or start a decode, so a single quiet moment is
    // not enough. Three rounds, with the queued events run after each, let such follow-up work
    // finish.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(testing::pump_until([&] {
        return backend->pump() == 0 && view->decoding() == 0 && !view->scanning();
      }));
      QCoreApplication::processEvents();
    }
  }

  void open(const std::string& file) {
    view->select_file(file);
    settle();
    ASSERT_TRUE(view->open() && view->open()->file == file);
  }

  // Takes what the view sent first.
  template <class C>
  const C* held() {
    // Returns the first held command of the kind, or null. The pointer looks into the back end's
    // list, so use it before something is answered.
    backend->pump();
    for (const auto& command : backend->held()) {
      if (const auto* c = std::get_if<C>(&command)) return c;
    }
    return nullptr;
  }

  // Answers the one held command of kind C.
  template <class C>
  void answer(Event event) {
    backend->pump();
    for (std::size_t i = 0; i < backend->held().size(); ++i) {
      if (std::holds_alternative<C>(backend->held()[i])) {
        ASSERT_TRUE(backend->answer_held(i, std::move(event)));
        settle();
        // Stops after the first match: the event has been moved away and the list has changed, so
        // neither can be used again.
        return;
      }
    }
    FAIL() << "nothing of that kind held";
  }

  std::vector<std::string> seen_names() const {
    std::vector<std::string> out;
    for (const auto& c : backend->seen()) out.emplace_back(command_name(c));
    return out;
  }
  // Counts since the last forget_seen(), or since start() if there was none.
  std::size_t seen(std::string_view name) const {
    return static_cast<std::size_t>(
        std::ranges::count_if(backend->seen(), [&](const Command& c) { return command_name(c) == name; }));
  }
  std::vector<std::string> toast_texts() const {
    std::vector<std::string> out;
    for (const auto& t : view->toasts()) out.push_back(t.message);
    return out;
  }

  std::string root = "/g/schematics";
  std::vector<std::string> listing;
  // Keyed by full path, as in `listing`. A path can be listed without contents, and then its read
  // fails.
  std::map<std::string, Bytes> contents;
  std::map<std::string, int> versions;
  std::vector<SchematicLogEntry> log;
  std::vector<KeptBackup> kept;
  bool can_edit = true;
  // Declared before the view, so it is destroyed after it and the view's background work does not
  // lose its pool.
  runtime::Worker worker;
  std::unique_ptr<StudioView> view;
  std::unique_ptr<Backend> backend;
};

}  // namespace tervane_ui::schematic_studio::ops_testing
