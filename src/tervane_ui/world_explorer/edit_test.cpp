#include "tervane_ui/world_explorer/edit.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"

namespace tervane_ui::world_explorer::edit_test {
namespace {

namespace plugin = tervane_plugin_api::plugin;
using tervane_plugin_api::map::EditAction;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::OverlayInfo;
using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

SettingField number_field(const std::string& key, std::int64_t min, std::int64_t max, std::int64_t initial = 0) {
  return SettingField{.key = key,
                      .label = plugin::Words{.zh = key, .en = key == "y" ? "Height" : key},
                      .help = {},
                      .kind = {plugin::SettingKind::Number{.min = min, .max = max, .initial = initial}}};
}

SettingField text_field(const std::string& key, const std::string& initial = {}) {
  return SettingField{.key = key, .label = {.zh = "名称", .en = "Name"}, .help = {},
                      .kind = {plugin::SettingKind::Text{.initial = initial}}};
}

SettingField colour_field(std::size_t options) {
  plugin::SettingKind::Choice choice;
  for (std::size_t i = 0; i < options; ++i) choice.options.push_back(std::to_string(i));
  choice.initial = "0";
  return SettingField{.key = "color", .label = {.zh = "颜色", .en = "Colour"}, .help = {}, .kind = {choice}};
}

std::vector<SettingField> waypoint_fields() {
  return {text_field("name"), number_field("x", -30'000'000, 30'000'000), number_field("z", -30'000'000, 30'000'000),
          colour_field(16)};
}

TEST(ParseWhole, TakesBlanksAndASignButNothingElse) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {" 42 ", 42},
      {"+7", 7},
      {"-12", -12},
      {"\t0\n", 0},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_whole(text), expected) << '"' << text << '"';
}

class EditFormTest : public ::testing::Test {
 protected:
  EditFormTest() { i18n::apply_language(i18n::Language::English); }
  QApplication& app = testing::test_app();
};

TEST_F(EditFormTest, StartsFromFittingValuesElseDefaults) {
  EditForm form({number_field("x", -10, 10, 3), text_field("name", "Home"), colour_field(3)},
                {{"x", plugin::Number{11}}, {"name", plugin::Text{"Base"}}, {"color", plugin::Choice{"9"}}});
  EXPECT_EQ(form.controls[0].second.text, "3");  // 11 is out of range
  EXPECT_EQ(form.controls[1].second.text, "Base");
  EXPECT_EQ(form.controls[2].second.kind, EditControl::Kind::Choice);
  EXPECT_EQ(form.controls[2].second.text, "0");
  EXPECT_TRUE(EditForm::swatches(colour_field(16)));
  EXPECT_FALSE(EditForm::swatches(colour_field(15)));
}

TEST_F(EditFormTest, SavesCheckedValuesAndNamesTheFieldThatIsWrong) {
  EditForm form({text_field("name"), number_field("y", -30'000'000, 30'000'000)}, {});
  struct Case {
    std::string typed;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases = {
      {"-", "Enter a whole number"},
      {"", "Enter a whole number"},
      {"99999999999999999999", "Enter a whole number"},
      {"30000001", "Height: Enter a whole number between -30000000 and 30000000"},
  };
  for (const auto& c : cases) {
    form.controls[1].second.text = c.typed;
    EXPECT_FALSE(form.confirm().has_value()) << c.typed;
    EXPECT_EQ(form.error, c.error) << c.typed;
    EXPECT_FALSE(form.saving);
  }
  form.controls[0].second.text = "  Home ";  // texts go as typed
  form.controls[1].second.text = " 42 ";
  const auto values = form.confirm();
  ASSERT_TRUE(values);
  EXPECT_EQ(values->at("name"), plugin::SettingValue(plugin::Text{"  Home "}));
  EXPECT_EQ(values->at("y"), plugin::SettingValue(plugin::Number{42}));
  EXPECT_TRUE(form.saving);
  EXPECT_FALSE(form.error.has_value());
  EXPECT_FALSE(form.confirm().has_value());  // once while saving

  EXPECT_FALSE(form.finish(std::string("map-edit-stale-not-in-catalogue")));
  EXPECT_EQ(form.error, "map-edit-stale-not-in-catalogue");
  EXPECT_FALSE(form.saving);
  EXPECT_TRUE(form.confirm().has_value());
  EXPECT_TRUE(form.finish(std::nullopt));
}

// A view with a back end on the other end of its channels, a window with an overlay root, and
// the Xaero waypoint layer offered with its create form.
class EditTest : public ::testing::Test {
 protected:
  EditTest() : view({}, [](const char*) { return std::optional<std::string>(); }) {
    i18n::apply_language(i18n::Language::English);
    window.resize(900, 700);
    root = new kit::OverlayRoot(&window);
    view.world = WorldContext{};
    view.world->world = WorldId{WorldId::Save{"game", "w"}};
    OverlayInfo info;
    info.id = "xaero.waypoints";
    info.create_fields = waypoint_fields();
    view.objects.overlays = {{"tervane.world-explorer", info}};
    view.objects.layers = {"xaero.waypoints"};
  }

  void connect() {
    auto [connection, ends] = make_connection();
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    view.connect(std::move(connection));
  }

  std::vector<command::Edit> edits() {
    backend->pump();
    return backend->seen_of<command::Edit>();
  }

  EditDialog* dialog() const { return qobject_cast<EditDialog*>(root->dialog()); }
  key::KeyButton* key(const char* id) const { return root->dialog()->findChild<key::KeyButton*>(id); }

  MapObject waypoint() const {
    MapObject object;
    object.id = "xaero.waypoints:3";
    object.raw_id = "3";
    object.source = "tervane.world-explorer";
    object.name = "Home";
    object.label = "map-xaero-waypoint";
    object.edit_fields = waypoint_fields();
    object.kind.value = MapObjectKind::Point{.position = {1, 2}, .icon = tervane_plugin_api::map::no_icon};
    return object;
  }

  QApplication& app = testing::test_app();
  MapView view;
  QWidget window;
  kit::OverlayRoot* root = nullptr;
  std::unique_ptr<Backend> backend;
};

TEST_F(EditTest, CreatingPrefillsTheRoundedPointAndSendsTheExactOne) {
  connect();
  view.tools.placing_waypoint = true;
  create_at(view, {10.5, -3.5}, &window);
  EXPECT_FALSE(view.tools.placing_waypoint);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(root->dialog()->findChild<QLineEdit*>("map-edit-x")->text().toStdString(), "11");
  EXPECT_EQ(root->dialog()->findChild<QLineEdit*>("map-edit-z")->text().toStdString(), "-4");
  EXPECT_NE(root->dialog()->findChild<QWidget*>("map-edit-color-15"), nullptr);

  dialog()->form().controls[0].second.text = "Camp";
  key("map-edit-save")->spec().click();
  const auto sent = edits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].plugin, "tervane.world-explorer");
  EXPECT_EQ(sent[0].edit.layer, "xaero.waypoints");
  EXPECT_EQ(sent[0].edit.context, *view.world);
  const auto& create = std::get<EditAction::Create>(sent[0].edit.action.value);
  EXPECT_EQ(create.point, (MapPoint{10.5, -3.5}));
  EXPECT_EQ(create.values.at("x"), plugin::SettingValue(plugin::Number{11}));
  EXPECT_EQ(create.values.at("name"), plugin::SettingValue(plugin::Text{"Camp"}));
  EXPECT_TRUE(dialog()->form().saving);
  EXPECT_TRUE(key("map-edit-cancel")->spec().is_disabled);

  // Refused: the message shows translated and the dialog stays open for another try.
  edit_applied(view, std::string("map-edit-failed"));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->form().saving);
  EXPECT_EQ(root->dialog()->findChild<QLabel*>("map-edit-error")->text().toStdString(),
            "The change could not be saved. You can try again.");

  // Saved: the dialog closes, the selection goes and every cell is asked for again.
  key("map-edit-save")->spec().click();
  view.selected = waypoint();
  view.objects.stored[ObjectKey{}] = {};
  edit_applied(view, std::nullopt);
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_FALSE(view.selected.has_value());
  EXPECT_TRUE(view.objects.stored.empty());
  EXPECT_FALSE(view.edit_failure.has_value());
  backend->pump();
  EXPECT_FALSE(backend->seen_of<command::CheckEditable>().empty());
}

TEST_F(EditTest, AnEditThatCannotBeSentEndsTheDialogsSavingAtOnce) {
  // No connection: nothing can go out.
  view.selected = waypoint();
  edit_selected(view, &window);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(root->dialog()->findChild<QLabel*>("dialog-title")->text().toStdString(), "Home");
  key("map-edit-save")->spec().click();
  EXPECT_EQ(view.edit_failure, "map-edit-failed");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->form().saving);
  EXPECT_FALSE(key("map-edit-cancel")->spec().is_disabled);
  EXPECT_NE(root->dialog()->findChild<QLabel*>("map-edit-error"), nullptr);
  key("map-edit-cancel")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);

  // A full channel likewise.
  connect();
  backend->make_full();
  view.edit_failure.reset();
  edit_selected(view, &window);
  key("map-edit-save")->spec().click();
  EXPECT_EQ(view.edit_failure, "map-edit-failed");
  EXPECT_FALSE(dialog()->form().saving);
}

TEST_F(EditTest, EditingSendsAnUpdateOfTheObjectsOwnLayer) {
  connect();
  view.selected = waypoint();
  edit_selected(view, &window);
  key("map-edit-save")->spec().click();
  const auto sent = edits();
  ASSERT_EQ(sent.size(), 1u);
  const auto& update = std::get<EditAction::Update>(sent[0].edit.action.value);
  EXPECT_EQ(update.object, "xaero.waypoints:3");
  EXPECT_EQ(update.values.size(), 4u);

  // An outcome without a dialog goes to the problem line.
  view.edit_dialog.clear();
  edit_applied(view, std::string("map-edit-conflict"));
  EXPECT_EQ(view.edit_failure, "map-edit-conflict");
}

TEST_F(EditTest, NothingOpensForObjectsNoOverlayOwnsOrWithoutAnEditableOverlay) {
  auto foreign = waypoint();
  foreign.id = "other.layer:3";
  view.selected = foreign;
  edit_selected(view, &window);
  EXPECT_EQ(root->dialog(), nullptr);
  foreign = waypoint();
  foreign.source = "tervane.litematica";
  view.selected = foreign;
  edit_selected(view, &window);
  EXPECT_EQ(root->dialog(), nullptr);

  view.objects.overlays.front().second.create_fields.clear();
  view.tools.placing_waypoint = true;
  create_at(view, {1, 1}, &window);
  EXPECT_FALSE(view.tools.placing_waypoint);
  EXPECT_EQ(root->dialog(), nullptr);
}

TEST(LayerOf, TakesTheLongestPrefixOfTheSameSourceTheLaterAmongEquals) {
  const auto info = [](const char* id) {
    OverlayInfo overlay;
    overlay.id = id;
    return overlay;
  };
  const std::vector<std::pair<std::string, OverlayInfo>> overlays = {
      {"a", info("structure.")}, {"a", info("structure.village")}, {"b", info("structure.village.plains")},
      {"c", info("structure.village")}, {"a", info("structure")}};
  MapObject object;
  object.id = "structure.village.plains:1";
  object.source = "a";
  EXPECT_EQ(layer_of(overlays, object), (std::pair<std::string, std::string>{"a", "structure.village"}));
  object.source = "c";
  EXPECT_EQ(layer_of(overlays, object), (std::pair<std::string, std::string>{"c", "structure.village"}));
  object.source = "d";
  EXPECT_EQ(layer_of(overlays, object), std::nullopt);
}

TEST_F(EditTest, DeletingAsksFirstAndSendsToTheWorldOnShow) {
  auto nameless = waypoint();
  nameless.name.reset();
  EXPECT_EQ(delete_prompt(nameless).title, "Delete \"3\"?");
  EXPECT_EQ(delete_prompt(nameless).body,
            "This removes the one point from Xaero's waypoint file. The file is backed up first.");
  nameless.label = "map-xaero-death";
  EXPECT_EQ(delete_prompt(nameless).body,
            "This is a death point; once deleted it cannot be found in the game. The file is backed up first.");

  connect();
  view.selected = waypoint();
  delete_selected(view, &window);
  ASSERT_NE(root->dialog(), nullptr);
  view.world->world = WorldId{WorldId::Save{"game", "other"}};  // changed before confirming
  key("alert-confirm")->spec().click();
  const auto sent = edits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].edit.context.world, view.world->world);
  EXPECT_EQ(std::get<EditAction::Delete>(sent[0].edit.action.value).object, "xaero.waypoints:3");
  EXPECT_TRUE(view.selected.has_value());  // stays until the outcome

  backend->close();
  delete_selected(view, &window);
  key("alert-confirm")->spec().click();
  EXPECT_EQ(view.edit_failure, "map-edit-failed");
}

}  // namespace
}  // namespace tervane_ui::world_explorer::edit_test
