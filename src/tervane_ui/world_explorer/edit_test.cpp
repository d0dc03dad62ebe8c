/*
 * Checks the edit form alone and then the whole path from opening a dialog to the back end's
 * answer. The form tests call `EditForm` directly; the `EditTest` cases use a real `MapView`, a
 * window with an overlay root and a fake back end that records the commands it receives. They
 * press keys through their specs and play the answers by hand with `edit_applied` or an event. The
 * last test writes pictures and runs only when an environment variable names a folder.
 */
#include "tervane_ui/world_explorer/edit.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tervane_testkit/fake_map_backend.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/select.hpp"

namespace tervane_ui::world_explorer::edit_test {
namespace {

namespace plugin = tervane_plugin_api::plugin;
using tervane_plugin_api::map::EditAction;
using tervane_plugin_api::map::MapObjectKind;
using tervane_plugin_api::map::OverlayInfo;
using Backend = tervane_testkit::FakeMapBackend<Command, Event>;

// The field "y" gets the label "Height", different from its key, so a test can tell which of the
// two an error message uses.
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

// Options are named "0", "1" and so on. The count decides how the field is drawn: 16 gives
// swatches, another number gives keys.
SettingField colour_field(std::size_t options) {
  plugin::SettingKind::Choice choice;
  for (std::size_t i = 0; i < options; ++i) choice.options.push_back(std::to_string(i));
  choice.initial = "0";
  return SettingField{.key = "color", .label = {.zh = "颜色", .en = "Colour"}, .help = {}, .kind = {choice}};
}

// The order matters to the tests below, which reach the name as `controls[0]` and x as
// `controls[1]`.
std::vector<SettingField> waypoint_fields() {
  return {text_field("name"), number_field("x", -30'000'000, 30'000'000), number_field("z", -30'000'000, 30'000'000),
          colour_field(16)};
}

TEST(ParseWhole, TakesBlanksAndASignButNothingElse) {
  // Both ends of the 64-bit range must pass, while twenty nines must give none rather than a
  // clipped value. "+-1" covers the case where dropping the plus would leave a valid number.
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
  // The quotes make blanks visible when a case fails.
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_whole(text), expected) << '"' << text << '"';
}

class EditFormTest : public ::testing::Test {
 protected:
  // Error messages are compared as English text, so the language has to be fixed first.
  EditFormTest() { i18n::apply_language(i18n::Language::English); }
  QApplication& app = testing::test_app();
};

TEST_F(EditFormTest, StartsFromFittingValuesElseDefaults) {
  // Two of the three given values do not fit: 11 lies outside -10 to 10, and "9" is not among the
  // options "0" to "2". Those fields must start from their defaults, the name from the value
  // given.
  EditForm form({number_field("x", -10, 10, 3), text_field("name", "Home"), colour_field(3)},
                {{"x", plugin::Number{11}}, {"name", plugin::Text{"Base"}}, {"color", plugin::Choice{"9"}}});
  EXPECT_EQ(form.controls[0].second.text, "3");  // 11 is out of range
  EXPECT_EQ(form.controls[1].second.text, "Base");
  EXPECT_EQ(form.controls[2].second.kind, EditControl::Kind::Choice);
  EXPECT_EQ(form.controls[2].second.text, "0");
  EXPECT_TRUE(EditForm::swatches(colour_field(16)));
  // One option short of the palette, so the field must not use swatches.
  EXPECT_FALSE(EditForm::swatches(colour_field(15)));
}

TEST_F(EditFormTest, SavesCheckedValuesAndNamesTheFieldThatIsWrong) {
  EditForm form({text_field("name"), number_field("y", -30'000'000, 30'000'000)}, {});
  struct Case {
    std::string typed;
    std::optional<std::string> error;
  };
  // The first three fail while being parsed and get the general message. The last parses but is
  // one above the maximum, so its message names the field and the limits.
  const std::vector<Case> cases = {
      {"-", "Enter a whole number"},
      {"", "Enter a whole number"},
      {"99999999999999999999", "Enter a whole number"},
      {"30000001", "Height: Enter a whole number between -30000000 and 30000000"},
  };
  // The same form is used throughout, which also shows that a refusal leaves it ready for the next
  // try and that each error replaces the one before.
  for (const auto& c : cases) {
    form.controls[1].second.text = c.typed;
    EXPECT_FALSE(form.confirm().has_value()) << c.typed;
    EXPECT_EQ(form.error, c.error) << c.typed;
    EXPECT_FALSE(form.saving);
  }
  form.controls[0].second.text = "  Home ";  // texts go as typed
  // Unlike texts, numbers lose the blanks around them and arrive as 42.
  form.controls[1].second.text = " 42 ";
  const auto values = form.confirm().value_or(EditValues{});
  EXPECT_EQ(values, (EditValues{{"name", plugin::Text{"  Home "}}, {"y", plugin::Number{42}}}));
  EXPECT_TRUE(form.saving);
  EXPECT_FALSE(form.error.has_value());
  EXPECT_FALSE(form.confirm().has_value());  // once while saving

  // An id the catalogue does not hold is shown as it came.
  EXPECT_FALSE(form.finish(std::string("map-edit-stale-not-in-catalogue")));
  EXPECT_EQ(form.error, "map-edit-stale-not-in-catalogue");
  EXPECT_FALSE(form.saving);
  // The refusal ended the saving state and left the inputs alone, so the same form can be
  // confirmed again without retyping.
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
    // `send_edit` refuses to send without a world, so one is set for every test here.
    view.world = WorldContext{};
    view.world.value().world = WorldId{WorldId::Save{"game", "w"}};
    OverlayInfo info;
    info.id = "xaero.waypoints";
    info.create_fields = waypoint_fields();
    // The plug-in id and overlay id have to agree with the `source` and id prefix in `waypoint()`,
    // or `layer_of` would find no owner and no dialog would open.
    view.objects.overlays = {{"tervane.world-explorer", info}};
    view.objects.layers = {"xaero.waypoints"};
  }

  // Called only by the tests that need a back end; before it the view is unconnected, which is
  // itself one of the cases tested.
  void connect() {
    auto [connection, ends] = make_connection();
    backend = std::make_unique<Backend>(std::move(ends.commands), std::move(ends.events));
    view.connect(std::move(connection));
  }

  std::vector<command::Edit> edits() {
    // The back end has to take the waiting commands from its channel before the list of seen ones
    // is read.
    backend->pump();
    return backend->seen_of<command::Edit>();
  }

  // Returns a reference, so a test can change the world on show as well as compare with it.
  WorldContext& shown() {
    if (!view.world.has_value()) view.world.emplace();
    return *view.world;
  }

  // Null when nothing is open, and also when the open dialog is an alert rather than an edit
  // dialog.
  EditDialog* dialog() const { return qobject_cast<EditDialog*>(root->dialog()); }
  // Needs an open dialog, since `root->dialog()` is used without a check.
  key::KeyButton* key(const char* id) const { return root->dialog()->findChild<key::KeyButton*>(id); }

  // A named object that the fixture's overlay owns: same source, and an id that begins with the
  // overlay's id.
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

  // Members are built in this order, and Qt needs its application object before the first widget,
  // so `app` has to stay ahead of `window`.
  QApplication& app = testing::test_app();
  MapView view;
  QWidget window;
  kit::OverlayRoot* root = nullptr;
  std::unique_ptr<Backend> backend;
};

TEST_F(EditTest, CreatingPrefillsTheRoundedPointAndSendsTheExactOne) {
  connect();
  view.tools.placing_waypoint = true;
  // The halves show the rounding: the inputs get 11 and -4, while the create action must still
  // carry 10.5 and -3.5.
  create_at(view, {10.5, -3.5}, &window);
  EXPECT_FALSE(view.tools.placing_waypoint);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(root->dialog()->findChild<QLineEdit*>("map-edit-x")->text().toStdString(), "11");
  EXPECT_EQ(root->dialog()->findChild<QLineEdit*>("map-edit-z")->text().toStdString(), "-4");
  // With 16 options the last swatch has index 15.
  EXPECT_NE(root->dialog()->findChild<QWidget*>("map-edit-color-15"), nullptr);

  // Written to the form directly, past the input. This works because saving reads the form and not
  // the widgets.
  dialog()->form().controls[0].second.text = "Camp";
  // Runs the key's handler through its spec, so no mouse events or visible window are needed.
  key("map-edit-save")->spec().click();
  const auto sent = edits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].plugin, "tervane.world-explorer");
  EXPECT_EQ(sent[0].edit.layer, "xaero.waypoints");
  EXPECT_EQ(sent[0].edit.context, shown());
  const auto& create = std::get<EditAction::Create>(sent[0].edit.action.value);
  EXPECT_EQ(create.point, (MapPoint{10.5, -3.5}));
  EXPECT_EQ(create.values.at("x"), plugin::SettingValue(plugin::Number{11}));
  EXPECT_EQ(create.values.at("name"), plugin::SettingValue(plugin::Text{"Camp"}));
  // Sending is not the end of saving: until the answer comes the form stays locked and Cancel is
  // disabled.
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
  // The selection and a stored entry are put in by hand, so that the checks below can see a
  // successful answer remove them.
  view.selected = waypoint();
  view.objects.stored[ObjectKey{}] = {};
  edit_applied(view, std::nullopt);
  EXPECT_EQ(root->dialog(), nullptr);
  EXPECT_FALSE(view.selected.has_value());
  EXPECT_TRUE(view.objects.stored.empty());
  EXPECT_FALSE(view.edit_failure.has_value());
  // The question whether editing is possible goes out as a command, so the back end has to be
  // pumped before it can be seen.
  backend->pump();
  EXPECT_FALSE(backend->seen_of<command::CheckEditable>().empty());
}

TEST_F(EditTest, AnEditThatCannotBeSentEndsTheDialogsSavingAtOnce) {
  // No connection: nothing can go out.
  view.selected = waypoint();
  // The dialog opens without a connection; only saving fails.
  edit_selected(view, &window);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(root->dialog()->findChild<QLabel*>("dialog-title")->text().toStdString(), "Home");
  key("map-edit-save")->spec().click();
  // The failure has to reach both places: the view's problem line here, and the error label in the
  // dialog below.
  EXPECT_EQ(view.edit_failure, "map-edit-failed");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->form().saving);
  // Cancel must work again at once, since no answer will arrive to unlock the dialog.
  EXPECT_FALSE(key("map-edit-cancel")->spec().is_disabled);
  EXPECT_NE(root->dialog()->findChild<QLabel*>("map-edit-error"), nullptr);
  key("map-edit-cancel")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);

  // A full channel likewise.
  connect();
  backend->make_full();
  // Cleared so that the check below cannot pass on the failure left from the first half.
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
  // The name, x, z and colour all go out, though none was changed: an update carries the whole
  // form.
  EXPECT_EQ(update.values.size(), 4u);

  // An outcome without a dialog goes to the problem line.
  view.edit_dialog.clear();
  edit_applied(view, std::string("map-edit-conflict"));
  EXPECT_EQ(view.edit_failure, "map-edit-conflict");
}

TEST_F(EditTest, NothingOpensForObjectsNoOverlayOwnsOrWithoutAnEditableOverlay) {
  auto foreign = waypoint();
  // The source still matches, but no overlay id begins this object's id.
  foreign.id = "other.layer:3";
  view.selected = foreign;
  edit_selected(view, &window);
  EXPECT_EQ(root->dialog(), nullptr);
  foreign = waypoint();
  // Now the id matches but the source does not; either mismatch alone must keep the dialog closed.
  foreign.source = "tervane.litematica";
  view.selected = foreign;
  edit_selected(view, &window);
  EXPECT_EQ(root->dialog(), nullptr);

  view.objects.overlays.front().second.create_fields.clear();
  view.tools.placing_waypoint = true;
  create_at(view, {1, 1}, &window);
  // The click ends placing even though there was no form to open.
  EXPECT_FALSE(view.tools.placing_waypoint);
  EXPECT_EQ(root->dialog(), nullptr);
}

TEST(LayerOf, TakesTheLongestPrefixOfTheSameSourceTheLaterAmongEquals) {
  const auto info = [](const char* id) {
    OverlayInfo overlay;
    overlay.id = id;
    return overlay;
  };
  // The longest matching id belongs to "b" and must not win for an object of "a". The short
  // "structure" at the end shows that coming later does not beat a longer prefix.
  const std::vector<std::pair<std::string, OverlayInfo>> overlays = {
      {"a", info("structure.")}, {"a", info("structure.village")}, {"b", info("structure.village.plains")},
      {"c", info("structure.village")}, {"a", info("structure")}};
  MapObject object;
  object.id = "structure.village.plains:1";
  object.source = "a";
  EXPECT_EQ(layer_of(overlays, object), (std::pair<std::string, std::string>{"a", "structure.village"}));
  object.source = "c";
  EXPECT_EQ(layer_of(overlays, object), (std::pair<std::string, std::string>{"c", "structure.village"}));
  // A source without overlays has no owner, although the id itself would match.
  object.source = "d";
  EXPECT_EQ(layer_of(overlays, object), std::nullopt);
}

TEST_F(EditTest, DeletingAsksFirstAndSendsToTheWorldOnShow) {
  auto nameless = waypoint();
  nameless.name.reset();
  // Without a name the title falls back to the raw id.
  EXPECT_EQ(delete_prompt(nameless).title, "Delete \"3\"?");
  EXPECT_EQ(delete_prompt(nameless).body,
            "This removes the one point from Xaero's waypoint file. The file is backed up first.");
  // The label alone switches the body to the warning about death points.
  nameless.label = "map-xaero-death";
  EXPECT_EQ(delete_prompt(nameless).body,
            "This is a death point; once deleted it cannot be found in the game. The file is backed up first.");

  connect();
  view.selected = waypoint();
  delete_selected(view, &window);
  ASSERT_NE(root->dialog(), nullptr);
  // The world changes while the alert is open. The delete must carry the new one, because
  // `send_edit` reads the view's world at the moment of confirming.
  shown().world = WorldId{WorldId::Save{"game", "other"}};  // changed before confirming
  key("alert-confirm")->spec().click();
  const auto sent = edits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].edit.context.world, shown().world);
  EXPECT_EQ(std::get<EditAction::Delete>(sent[0].edit.action.value).object, "xaero.waypoints:3");
  EXPECT_TRUE(view.selected.has_value());  // stays until the outcome

  // With the back end closed the delete cannot go out. There is no edit dialog, so the failure has
  // to appear on the view.
  backend->close();
  delete_selected(view, &window);
  key("alert-confirm")->spec().click();
  EXPECT_EQ(view.edit_failure, "map-edit-failed");
}

TEST_F(EditTest, ThePanelShowsTheCardAndHandsTheOutcomeToTheDialog) {
  connect();
  auto* layout = new QVBoxLayout(&window);
  auto* panel = new MapPanel(view, &window);
  layout->addWidget(panel);
  window.show();
  view.selected = waypoint();
  // Set by hand here; the card's Edit key is expected to be enabled once the view reports the
  // change.
  view.can_edit = true;
  emit view.changed();
  ASSERT_TRUE(panel->selection_card()->isVisible());
  auto* edit = panel->selection_card()->findChild<key::KeyButton*>("map-edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->spec().is_disabled);
  edit->spec().click();
  ASSERT_NE(dialog(), nullptr);
  key("map-edit-save")->spec().click();

  // An answer without a message means saved. It enters as an event, so this covers the panel's
  // part in passing it on instead of calling `edit_applied` directly.
  view.event(event::Edited{});  // saved
  // The dialog need not be closed when `event` returns, so the test lets the event loop run until
  // it is.
  ASSERT_TRUE(testing::pump_until([&] { return root->dialog() == nullptr; }));
  EXPECT_FALSE(view.selected.has_value());
  EXPECT_FALSE(panel->selection_card()->isVisible());
}

// Writes the map with objects and the selection card, and the edit dialog over it, in both
// tones, when TERVANE_MAP_REVIEW names a folder (a development aid: the pictures stay out of
// the repository).
TEST(MapObjectsReview, WritesTheMapWithObjectsTheCardAndTheEditDialogInBothTones) {
  const char* folder = std::getenv("TERVANE_MAP_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_MAP_REVIEW names no folder";
  testing::test_app();
  i18n::apply_language(i18n::Language::English);
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    // The tone is set before the window and panel are made, and each tone gets new ones.
    testing::use_tone(tone);

    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    MapView view({}, [](const char*) { return std::optional<std::string>(); });
    view.camera = Camera{.x = 300, .z = 100, .scale = 2};
    auto* panel = new MapPanel(view, &window);
    layout->addWidget(panel);
    new kit::OverlayRoot(&window);
    window.show();
    // Lets the shown window settle its layout before the view's area is read below.
    QCoreApplication::processEvents();

    view.world = WorldContext{};
    view.world.value().world = WorldId{WorldId::Save{"game", "w"}};
    OverlayInfo waypoints;
    waypoints.id = "xaero.waypoints";
    waypoints.create_fields = waypoint_fields();
    OverlayInfo villages;
    villages.id = "structure.village";
    villages.estimated = true;
    view.objects.overlays = {{"tervane.world-explorer", waypoints}, {"tervane.world-explorer", villages}};
    view.objects.layers = {"xaero.waypoints", "structure.village"};
    view.objects.update(view.world.value(), view.view_area(), view.camera.scale);
    std::vector<MapObject> objects;
    const auto add = [&](const std::string& id, double x, double z, tervane_plugin_api::map::MapIcon icon,
                         std::optional<tervane_plugin_api::map::Rgb> colour, bool estimated) {
      MapObject object;
      object.id = id;
      // Takes the part after the colon: "structure.village:1" gives "1". An id without a colon
      // would be kept whole, since `npos + 1` wraps to 0.
      object.raw_id = id.substr(id.find(':') + 1);
      object.source = "tervane.world-explorer";
      object.kind.value = MapObjectKind::Point{.position = {x, z}, .icon = icon};
      object.color = colour;
      object.estimated = estimated;
      objects.push_back(std::move(object));
    };
    add("structure.village:1", -420, -260, tervane_plugin_api::map::MapIcon::Village, {}, true);
    add("structure.village:2", 820, 410, tervane_plugin_api::map::MapIcon::Village, {}, true);
    add("xaero.waypoints:2", 620, -180, tervane_plugin_api::map::MapIcon::Waypoint,
        tervane_plugin_api::map::Rgb{.red = 0x55, .green = 0x55, .blue = 0xFF}, false);
    MapObject road;
    road.id = "structure.village:road";
    road.source = "tervane.world-explorer";
    road.kind.value = MapObjectKind::Route{.points = {{-600, 300}, {-100, 200}, {300, 380}, {700, 300}}};
    objects.push_back(road);
    MapObject home;
    home.id = "xaero.waypoints:3";
    home.raw_id = "3";
    home.source = "tervane.world-explorer";
    home.name = "Home";
    home.label = "map-xaero-waypoint";
    home.detail = "Overworld, y 64";
    home.share_text = "xaero-waypoint:Home:H:150:64:40:9:false:0";
    home.edit_fields = waypoint_fields();
    home.color = tervane_plugin_api::map::Rgb{.red = 0xFF, .green = 0xAA, .blue = 0x00};
    home.kind.value = MapObjectKind::Point{.position = {150, 40}, .icon = tervane_plugin_api::map::MapIcon::Waypoint};
    objects.push_back(home);
    // Plays the back end's part: each wanted cell is given the objects of its own overlay that lie
    // in it, and an empty list when there are none.
    for (const auto& key : view.objects.wanted) {
      std::vector<MapObject> in_cell;
      for (const auto& object : objects) {
        const auto& kind = object.kind.value;
        const auto* point = std::get_if<MapObjectKind::Point>(&kind);
        // A route is placed by its first point alone, so the road counts for the cell at x -600
        // although it runs on to 700.
        const MapPoint at = point != nullptr ? point->position : std::get<MapObjectKind::Route>(kind).points.front();
        // Cells are 4096 wide. `floor` puts negative coordinates in the cell below zero: x -600
        // gives -1 and x 150 gives 0, where plain truncation would give 0 for both.
        if (static_cast<std::int32_t>(std::floor(at.x / 4096)) == key.x &&
            static_cast<std::int32_t>(std::floor(at.z / 4096)) == key.z &&
            object.id.starts_with(key.overlay)) {
          in_cell.push_back(object);
        }
      }
      view.objects.store(key, std::move(in_cell));
    }
    view.selected = home;
    // Editing is allowed in the light pictures only, so the two tones show the card in both
    // states.
    view.can_edit = tone == theme::spec::Tone::Light;
    emit view.changed();
    const std::string stem = tone == theme::spec::Tone::Dark ? "dark" : "light";
    const auto save = [&](const std::string& name) {
      QCoreApplication::processEvents();
      // A second round takes up work queued by the first, such as layout changes or zero-length
      // timers.
      QCoreApplication::processEvents();
      std::string file = name;
      file += "-" + stem + ".png";
      // A failed assertion returns from this lambda only, so the remaining pictures are still
      // tried.
      ASSERT_TRUE(window.grab().save(QString::fromStdString((out / file).string()), "PNG"));
    };
    save("map-objects");
    create_at(view, {10.5, -3.5}, &window);
    save("map-edit");
    if (auto* dialog = qobject_cast<EditDialog*>(kit::OverlayRoot::of(&window)->dialog())) {
      // Puts x one above its maximum. Confirming then stops at the check, so the next picture
      // shows the range message and nothing is sent.
      dialog->form().controls[1].second.text = "30000001";
      dialog->confirm();
    }
    save("map-edit-error");
    kit::use_context(nullptr);
  }
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

}  // namespace
}  // namespace tervane_ui::world_explorer::edit_test
