/*
 * Checks the play record, the home page's sections and the item helpers for servers and worlds,
 * mostly by building real widgets and searching them by object name. places_of() makes a game's
 * places from generated worlds and servers, continuing() presents a game under the same kind of
 * id, and enter_keys() collects the keys of the result. Tests that build widgets call
 * testing::test_app() first, because a QWidget needs an application object. A click runs the key's
 * own callback, which ends in a local list instead of a game start.
 */
#include "tervane_ui/home/sections.hpp"

#include <QLabel>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/places.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::home::sections {
namespace {

using presentation::Continue;
using presentation::HomePresentation;
using presentation::NoGame;
using tervane_core::worlds::multiplayer::ServerEntry;
using tervane_core::worlds::multiplayer::ServerStatus;
using tervane_core::worlds::WorldInfo;

const kit::KitColors colors = theme::spec::Body::of(theme::spec::Tone::Light);

// Worlds are told apart as w0, w1 and so on, while the servers are equal copies at one address.
// The version matters as much as the counts: it decides whether the places can be opened directly.
live::HomePlaces places_of(const std::string& game, const std::string& version, std::size_t worlds, std::size_t servers) {
  tervane_core::instances::InstanceRecord record;
  record.id = game;
  record.game_version = version;
  std::vector<WorldInfo> listed(worlds);
  // The folder is set along with the name because the Enter key of a world is expected to carry
  // the folder.
  for (std::size_t i = 0; i < worlds; ++i) listed[i].name = listed[i].folder = "w" + std::to_string(i);
  std::vector<ServerEntry> entries(servers, ServerEntry{.name = "S", .ip = "s.example", .icon = std::nullopt});
  return live::home_places(record, listed, entries);
}

// The pointers belong to the widget tree of `shown` and are valid only while it lives.
std::vector<key::KeyButton*> enter_keys(const QWidget& shown) {
  std::vector<key::KeyButton*> keys;
  // The key is no Q_OBJECT of its own: findChildren would hand over every widget.
  for (auto* widget : shown.findChildren<QWidget*>()) {
    auto* key = dynamic_cast<key::KeyButton*>(widget);
    if (key != nullptr && key->spec().id.starts_with("home-place-enter-")) keys.push_back(key);
  }
  return keys;
}

// The sections appear only when this id equals the game of the places.
HomePresentation continuing(const std::string& game) {
  return HomePresentation{Continue{{.name = "G", .meta = "", .game = game, .scene = 0}}};
}

// The cases sit on both sides of the hour: 3599 s is 59 whole minutes in 2 cells, 3600 s is 1 hour
// in 4 cells, and 360000 s is 100 hours. Parts of a unit are dropped, not rounded.
TEST(HomeRecord, PlayTimeTurnsFromMinutesToHoursAtTheHour) {
  const struct {
    std::uint64_t seconds;
    std::uint64_t value;
    std::uint64_t cells;
    std::string_view unit;
  } cases[] = {{0, 0, 2, "MIN"}, {3'599, 59, 2, "MIN"}, {3'600, 1, 4, "H"}, {360'000, 100, 4, "H"}};
  for (const auto& c : cases) {
    live::HomePlaces places = places_of("g", "1.21", 4, 1);
    places.play_seconds = c.seconds;
    const auto readings = record_readings(places);
    // An assertion, as the lines below index the three readings.
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].value, c.value) << c.seconds;
    EXPECT_EQ(readings[0].cells, c.cells) << c.seconds;
    EXPECT_EQ(readings[0].unit, c.unit) << c.seconds;
    EXPECT_EQ(readings[1].value, 4u);
    EXPECT_EQ(readings[2].value, 1u);
    EXPECT_EQ(readings[1].label, i18n::text("home-record-worlds"));
  }
}

TEST(HomeSections, WhatEachGameShows) {
  testing::test_app();
  const std::vector<live::LibraryCard> cards;
  const struct {
    const char* what;
    live::HomePlaces places;
    HomePresentation home;
    bool sections;
    bool continued;
    bool empty_row;
    int keys;
  } cases[] = {
      {"places of a 1.20 game", places_of("g", "1.20", 4, 1), continuing("g"), true, true, false, 4},
      {"worlds before 1.20: the record alone", places_of("g", "1.19.4", 4, 1), continuing("g"), true, false, false, 0},
      {"neither worlds nor servers", places_of("g", "1.21", 0, 0), continuing("g"), true, true, true, 0},
      {"places of another game", places_of("other", "1.21", 2, 0), continuing("g"), false, false, false, 0},
      {"no game presented", places_of("g", "1.21", 2, 0), HomePresentation{NoGame{}}, false, false, false, 0},
  };
  for (const auto& c : cases) {
    // The root has no parent, so the unique_ptr owns it and takes its children along. The empty
    // callback is fine here since no key is clicked.
    std::unique_ptr<QWidget> shown(home_sections(c.places, cards, c.home, false, {}, colors, 0));
    // A mismatch ends the test here, so the skip below is reached only by cases that expect null.
    ASSERT_EQ(shown != nullptr, c.sections) << c.what;
    if (!shown) continue;
    EXPECT_NE(shown->findChild<QWidget*>("home-record"), nullptr) << c.what;
    EXPECT_EQ(shown->findChild<QWidget*>("home-continued") != nullptr, c.continued) << c.what;
    EXPECT_EQ(shown->findChild<QWidget*>("home-places-empty") != nullptr, c.empty_row) << c.what;
    const auto keys = enter_keys(*shown);
    EXPECT_EQ(static_cast<int>(keys.size()), c.keys) << c.what;
    // The game cannot start now: every Enter key is disabled.
    for (const auto* key : keys) EXPECT_TRUE(key->spec().is_disabled) << c.what;
  }
}

TEST(HomeSections, EnterSendsTheGameAndThePlacesTarget) {
  testing::test_app();
  // Declared before the widget, so the list outlives the keys whose callback writes to it.
  std::vector<std::pair<std::string, tervane_core::settings::QuickPlay>> sent;
  const EnterPlace enter = [&](const std::string& game, tervane_core::settings::QuickPlay target) {
    sent.emplace_back(game, std::move(target));
  };
  // The places and the presentation are temporaries, gone when this statement ends. The clicks
  // below therefore work only if the keys keep their own copy of the game and target.
  std::unique_ptr<QWidget> shown(
      home_sections(places_of("g", "1.21", 1, 1), {}, continuing("g"), true, enter, colors, 0));
  const auto keys = enter_keys(*shown);
  ASSERT_EQ(keys.size(), 2u);
  for (auto* key : keys) key->spec().click();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].second, (tervane_core::settings::QuickPlay{tervane_core::settings::QuickPlayWorld{"w0"}}));
  EXPECT_EQ(sent[1].second, (tervane_core::settings::QuickPlay{tervane_core::settings::QuickPlayServer{"s.example"}}));
  EXPECT_EQ(sent[1].first, "g");
}

// The pings lie at the edges of the bar steps: 149 ms still lights 5 bars and 150 ms lights 4, 999
// ms lights 2 and 1000 ms lights 1.
TEST(PlaceItems, SignalBarsModesAndStatuses) {
  testing::test_app();
  const ServerEntry server{.name = "S", .ip = "s.example", .icon = std::nullopt};
  for (const auto& [ping, bars] : {std::pair{149, 5}, std::pair{150, 4}, std::pair{999, 2}, std::pair{1'000, 1}}) {
    ServerStatus status;
    status.ping_ms = ping;
    std::unique_ptr<QWidget> item(places::server_item(3, server, live::Online{status}, colors).render(colors));
    // The item's index, 3 here, is part of the object name, which keeps the signals of several
    // items apart.
    const auto* signal = dynamic_cast<const kit::Signal*>(item->findChild<QWidget*>("server-signal-3"));
    ASSERT_NE(signal, nullptr) << ping;
    EXPECT_EQ(signal->lit(), bars) << ping;
    EXPECT_EQ(signal->toolTip(), QStringLiteral("%1 ms").arg(ping));
  }
  // No state at all stands for a server that has not answered yet and must read as checking, not
  // as offline.
  const auto status_text = [&](const std::optional<live::ServerState>& state) {
    std::unique_ptr<QWidget> item(places::server_item(0, server, state, colors).render(colors));
    QStringList texts;
    for (const auto* label : item->findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  // Compares whole label texts, so a label that merely contains the words does not count.
  const auto has = [](const QStringList& texts, std::string_view id) {
    return texts.contains(QString::fromUtf8(i18n::text(id).data(), static_cast<qsizetype>(i18n::text(id).size())));
  };
  EXPECT_TRUE(has(status_text(std::nullopt), "instance-server-checking"));
  EXPECT_TRUE(has(status_text(live::Offline{}), "instance-server-offline"));
  EXPECT_TRUE(has(status_text(live::Online{}), "instance-server-online"));
  // A known player count takes the place of the plain online text.
  ServerStatus counted;
  counted.players_online = 3;
  EXPECT_FALSE(has(status_text(live::Online{counted}), "instance-server-online"));

  // Hardcore wins over the game type, which is set to 1 at the same time.
  WorldInfo world;
  world.hardcore = true;
  world.game_type = 1;
  EXPECT_EQ(places::world_mode(world), std::string(i18n::text("world-mode-hardcore")));
  world.hardcore = false;
  // An unknown game type gives no mode instead of a guessed one.
  world.game_type = 7;
  world.allow_commands = true;
  world.version = "1.21.4";
  EXPECT_EQ(places::world_mode(world), std::nullopt);
  const auto tags = places::world_tags(world);
  // The order counts: the cheats tag comes first, then the version.
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].first, i18n::text("world-cheats"));
  EXPECT_EQ(tags[1], (std::pair{std::string("1.21.4"), kit::TagKind::Plain}));
}

}  // namespace
}  // namespace tervane_ui::home::sections
