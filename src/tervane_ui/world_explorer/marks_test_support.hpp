// A map view wired to a fake back end, showing a save, for the annotation, seed, coordinate and
// Xaero tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::marks_testing {

using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

// The folder and the dimension are what tell two of these worlds apart; the seed is 7 for each.
inline WorldContext save_world(const std::string& folder, Dimension dimension = {}) {
  return WorldContext{.seed = 7,
                      .world = WorldId{WorldId::Save{"game", folder}},
                      .links = {},
                      .game_version = "1.21.4",
                      .dimension = std::move(dimension),
                      .data_version = {}};
}

// Leaves the Xaero suggestion empty, so a listed world prompts for no link unless a test sets one.
inline WorldMapContext listed(const WorldContext& world, std::string name = "w") {
  return WorldMapContext{.context = world, .name = std::move(name), .spawn = {}, .xaero_suggestion = {}};
}

inline Dimension dimension_of(Dimension::Kind kind) { return Dimension{.kind = kind, .custom = {}}; }

// Tests act on view, read the commands it sent through sent(), and answer with deliver(). Both run
// on the test's own thread by pumping, so no step depends on a sleep.
class MarksFixture : public ::testing::Test {
 protected:
  MarksFixture() : view({}, [](const char*) { return std::optional<std::string>(); }) {
    i18n::apply_language(i18n::Language::English);
    auto [connection, ends] = make_connection();
    // Copied before the connection is moved into the view, because deliver() watches this
    // channel's size.
    events = connection.events;
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    view.connect(std::move(connection));
    backend->pump();
    // Forgets what connecting made the view send, so sent() starts from the test's own actions.
    backend->forget_seen();
    view.world = save_world("w");
    view.contexts = {listed(*view.world)};
  }
  ~MarksFixture() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }
  MarksFixture(const MarksFixture&) = delete;
  MarksFixture& operator=(const MarksFixture&) = delete;

  // Sends from the back end and waits until the view has drained it.
  void deliver(Event event) {
    ASSERT_TRUE(backend->send(std::move(event)));
    // An empty channel shows that the event was taken out; processEvents() then runs work that was
    // queued while handling it.
    ASSERT_TRUE(testing::pump_until([&] { return events->size() == 0; }));
    QCoreApplication::processEvents();
  }

  template <class Kind>
  std::vector<Kind> sent() {
    // Pumping first lets the back end take waiting commands, which it must do before it can report
    // them.
    backend->pump();
    return backend->seen_of<Kind>();
  }

  // Declared first because members are initialised in declaration order, and the application has
  // to exist before the view is built.
  bool app_ = (testing::test_app(), true);
  MapView view;
  std::shared_ptr<EventChannel> events;
  std::unique_ptr<Backend> backend;
};

}  // namespace tervane_ui::world_explorer::marks_testing
