// The control gallery, a development tool: renders every control in each of its states, in the
// light and in the dark tone, off screen, to one PNG per tone, so a person can check at a
// glance that everything is legible.
//
//   tervane_ui_gallery /tmp/gallery     # writes gallery-light.png and gallery-dark.png
//
// The folder is required so the pictures never land in the source tree by accident.
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/gallery/gallery_program.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/placeholders/placeholders.hpp"
#include "tervane_ui/toast/outcome.hpp"

namespace {

using namespace tervane_ui;
using controls::Control;
using key::KeyButton;
using key::KeyFace;
using key::KeySize;
using key::KeySpec;

// The page's own background, so translucent tokens show as they will in the window.
QLabel* heading(const QString& text) {
  // Returns a label without a parent; it gets one, and with it an owner, once a caller puts it in
  // a layout that sits on a widget. The colour is fixed into the style sheet here, so the tone has
  // to be in use before a section is built.
  auto* label = new QLabel(text);
  label->setFont(kit::ui_font(kit::rem(0.75f), 600));
  // HexArgb writes the colour as #AARRGGBB, which keeps the alpha of a translucent token. The
  // default name format has only #RRGGBB and would make the text opaque.
  label->setStyleSheet(QStringLiteral("color: %1").arg(kit::qcolor(kit::body().muted).name(QColor::HexArgb)));
  return label;
}

// Adding an item to the layout makes the box its parent, so the items belong to the row and go
// with it. Callers can therefore pass controls created in place without keeping a pointer.
QWidget* row(std::initializer_list<QWidget*> items, int gap = 12) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  // The explicit alignment lets each item keep its own height, centred in the row, instead of
  // being stretched to the tallest neighbour.
  for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
  // Takes up the spare width at the end, so the controls stay packed at the left at their natural
  // widths.
  layout->addStretch(1);
  return box;
}

// Gives the same pointer back in its concrete type, so a control can be created, put into a state
// and added to a layout in one expression. It is meant for states that come from a pointer or the
// keyboard, neither of which is at work in an offscreen run. Fields not named in the braces keep
// their defaults.
template <class W>
W* preview(W* control, Control::Preview state) {
  control->set_preview(state);
  return control;
}

// Builds a table with one line per key face and one column per state, then a separate row for
// sizes and icon-only keys. Grid row 0 holds the state names and grid column 0 the face names, so
// the keys start at row 1, column 1.
QWidget* keys_section() {
  auto* grid = new QWidget;
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(10);
  layout->setVerticalSpacing(6);
  const char* states[] = {"idle", "hover", "pressed", "selected", "focus", "disabled", "busy", "icon"};
  // The shift by one leaves column 0 to the face names: "idle" (c = 0) lands in column 1 and
  // "icon" (c = 7) in column 8. The bound must match the length of states, and the order must
  // match the columns filled in below.
  for (int c = 0; c < 8; ++c) layout->addWidget(heading(states[c]), 0, c + 1);
  const std::pair<KeyFace, const char*> faces[] = {{KeyFace::White, "White"},
                                                   {KeyFace::Black, "Black"},
                                                   {KeyFace::Orange, "Orange"},
                                                   {KeyFace::Bare, "Bare"},
                                                   {KeyFace::Danger, "Danger"}};
  int r = 1;
  for (auto [face, name] : faces) {
    layout->addWidget(heading(name), r, 0);
    // Makes a new spec at each call, so selected, disabled or busy set for one cell does not carry
    // over into the next. The init capture copies the face out of the structured binding.
    auto base = [face = face] { return KeySpec("k").label("Install").kind(face); };
    layout->addWidget(new KeyButton(base()), r, 1);
    // Hover, press and focus are forced through preview, while selected, disabled, busy and the
    // icon are part of the spec itself. The pressed key is also marked as hovered, as it would be
    // under a real pointer.
    layout->addWidget(preview(new KeyButton(base()), {.hovered = true}), r, 2);
    layout->addWidget(preview(new KeyButton(base()), {.hovered = true, .pressed = true}), r, 3);
    layout->addWidget(new KeyButton(base().selected(true).strong(true)), r, 4);
    layout->addWidget(preview(new KeyButton(base()), {.focus_visible = true}), r, 5);
    layout->addWidget(new KeyButton(base().disabled(true)), r, 6);
    layout->addWidget(new KeyButton(base().busy(true)), r, 7);
    layout->addWidget(new KeyButton(base().icon(assets::UiIcon::Download)), r, 8);
    ++r;
  }
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(grid);
  v->addWidget(heading("Sizes: Regular, Large, Small, Mini; icon-only; tooltip key"));
  // The order follows the heading above it, so a key added here needs its place in that text too.
  // The last two keys get their specs from the kit's helpers rather than from KeySpec directly.
  v->addWidget(row(
      {new KeyButton(KeySpec("r").label("Regular")), new KeyButton(KeySpec("l").label("Large").size(KeySize::Large)),
       new KeyButton(KeySpec("s").label("Small").size(KeySize::Small)),
       new KeyButton(KeySpec("m").label("Mini").size(KeySize::Mini)),
       new KeyButton(KeySpec("i").icon(assets::UiIcon::Plus)),
       new KeyButton(KeySpec("i2").icon(assets::UiIcon::Ellipsis).kind(KeyFace::Bare).size(KeySize::Small)),
       new KeyButton(KeySpec("i3").icon(assets::UiIcon::Play).kind(KeyFace::Orange).size(KeySize::Large)),
       new KeyButton(KeySpec("i4").icon(assets::UiIcon::Trash2).busy(true)),
       new KeyButton(kit::action("a", "Refresh", assets::UiIcon::RefreshCw, false, {})),
       new KeyButton(kit::ghost("g", "Edit", {}))}));
  return column;
}

// Stacks check boxes, faders, lights and segments, each row under a heading that lists its states
// from left to right. The headings are the only key to the picture, so their order and that of the
// controls must change together.
QWidget* choices_section() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  using controls::CheckboxSpec;
  using controls::FaderSpec;
  v->addWidget(heading("Check boxes: off, on, focus, disabled off, disabled on, no label"));
  v->addWidget(row({new controls::Checkbox(CheckboxSpec("c1").label("Keep worlds")),
                    new controls::Checkbox(CheckboxSpec("c2").label("Keep worlds").checked(true)),
                    preview(new controls::Checkbox(CheckboxSpec("c3").label("Focused")), {.focus_visible = true}),
                    new controls::Checkbox(CheckboxSpec("c4").label("Disabled").disabled(true)),
                    new controls::Checkbox(CheckboxSpec("c5").label("Disabled").checked(true).disabled(true)),
                    new controls::Checkbox(CheckboxSpec("c6").checked(true))}));
  v->addWidget(heading("Faders: off, on, labelled, focus, disabled"));
  // The first two faders are given the text "Sync" but do not call show_label(); the other three
  // do, so both forms can be compared.
  v->addWidget(row(
      {new controls::Fader(FaderSpec("f1", false, "Sync", {})), new controls::Fader(FaderSpec("f2", true, "Sync", {})),
       new controls::Fader(FaderSpec("f3", true, "Auto update", {}).show_label()),
       preview(new controls::Fader(FaderSpec("f4", false, "Focused", {}).show_label()), {.focus_visible = true}),
       new controls::Fader(FaderSpec("f5", true, "Disabled", {}).show_label().disabled(true))}));
  // The first lamp is left as constructed and stands for the off state. The ok and danger lamps
  // are given only a tone and no set_on call.
  auto* off = new controls::Lamp;
  auto* on = new controls::Lamp;
  on->set_on(true);
  auto* ok = new controls::Lamp;
  // The tone is handed over as a colour value read from the current look, one more reason why
  // use_tone has to run before the sections are built.
  ok->set_tone(kit::body().ok);
  auto* danger = new controls::Lamp;
  danger->set_tone(kit::body().danger_text);
  auto* radio_off = new controls::RadioMark;
  auto* radio_on = new controls::RadioMark;
  radio_on->set_on(true);
  auto* lamp_key =
      new controls::LedOver(new controls::Lamp, new KeyButton(KeySpec("lk").label("Source").size(KeySize::Small)));
  v->addWidget(heading("Lights: off, on, tone ok, tone danger; radio off, on; lamp over a key"));
  v->addWidget(row({off, on, ok, danger, radio_off, radio_on, lamp_key}));
  v->addWidget(heading("Segments (second chosen); port tabs (first chosen, third hovered, last focused)"));
  // The chosen index counts from zero, so 0 picks "Overview". The same counting applies to tab()
  // below: 2 is "Worlds", the third, and 3 is "Logs", the last. Removing a label would shift or
  // invalidate these indices.
  auto* tabs =
      new controls::PortTabs(controls::SegmentsSpec{"t", {"Overview", "Content", "Worlds", "Logs"}, 0, {}, true});
  tabs->tab(2)->set_preview({.hovered = true});
  tabs->tab(3)->set_preview({.focus_visible = true});
  // Index 1 chooses "Mods", the second of three, as the heading says. The wider gap of 32 keeps
  // the two groups from reading as one control.
  v->addWidget(row({new controls::Segments(controls::SegmentsSpec{"s", {"All", "Mods", "Packs"}, 1, {}}), tabs}, 32));
  return column;
}

// Shows the small kit parts: tags, chips and avatars in one row, then option and filter rows
// beside a labelled select. The last avatar has an empty name on purpose, to show what is drawn
// when there is no letter to take from it.
QWidget* kit_section() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  kit::Body b = kit::body();
  v->addWidget(heading("Tags: solid, plain, accent; chips: plain, release (ok), alpha (danger); avatars"));
  v->addWidget(row({new kit::Tag("1.21.4", kit::TagKind::Solid), new kit::Tag("Fabric", kit::TagKind::Plain),
                    new kit::Tag("NEW", kit::TagKind::Accent), new kit::Chip("mod", std::nullopt),
                    new kit::Chip("Release", b.ok), new kit::Chip("Alpha", b.danger_text),
                    new kit::Avatar("steve", std::nullopt, 32), new kit::Avatar("Alex", std::nullopt, 32),
                    new kit::Avatar("", std::nullopt, 32)}));
  auto* list = new QWidget;
  // The narrow fixed width puts the last filter row under pressure: its name is much longer than
  // 260 pixels can hold, so the picture shows how a row copes with that.
  list->setFixedWidth(260);
  auto* lv = new QVBoxLayout(list);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->setSpacing(0);
  lv->addWidget(new kit::LedOption("o1", "Mods", true, {}));
  lv->addWidget(new kit::LedOption("o2", "Resource packs", false, {}));
  lv->addWidget(new kit::FilterRow("x1", "MIT", kit::FilterMark::Off, true, {}, {}));
  lv->addWidget(new kit::FilterRow("x2", "Apache-2.0", kit::FilterMark::Included, true, {}, {}));
  lv->addWidget(new kit::FilterRow("x3", "All rights reserved, a name far too long for its row",
                                   kit::FilterMark::Excluded, true, {}, {}));
  auto* select = new QComboBox;
  // Adding items to an empty combo box makes the first one current, so the select shows "Newest"
  // without a further call.
  select->addItems({"Newest", "Downloads", "Relevance"});
  v->addWidget(heading("Option rows: on, off; filter rows: off, included, excluded; labelled select"));
  v->addWidget(row({list, kit::labeled_select("Sort by", select, 140)}, 24));
  return column;
}

// Shows the readouts with typical figures and then in their empty form, followed by three row
// meters at fixed fractions.
QWidget* meters_section() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(heading("Transfer readout; record readout; row meters (half, muted, full)"));
  kit::TransferDisplaySpec transfer{13107200.0, {{"Files", 7, 3, {}}, {"Left", 42, 4, {}}}, "Speed", "Tasks", 3, 12};
  auto* display = new kit::TransferDisplay("transfer", transfer);
  display->setMinimumWidth(620);
  v->addWidget(display);
  // The second display covers the idle case: no speed value, an empty list of readings and zero
  // for both task counts.
  v->addWidget(row(
      {new kit::RecordDisplay("record", {{"Play time", 128, 4, "h"}, {"Worlds", 7, 3, {}}, {"Servers", 1234, 3, {}}}),
       new kit::TransferDisplay("idle", {std::nullopt, {}, "Speed", "Tasks", 0, 0})}));
  auto* half = new kit::RowMeter("m1", 12, false);
  half->set_fraction(0.5f);
  auto* muted = new kit::RowMeter("m2", 40, true);
  muted->set_fraction(0.7f);
  auto* full = new kit::RowMeter("m3", 40, false);
  full->set_fraction(1.0f);
  // A vertical layout would otherwise be free to stretch the meters across the column. One shared
  // width makes the fractions comparable: at 300 pixels, half and full differ only in their fill.
  for (auto* meter : {half, muted, full}) {
    meter->setFixedWidth(300);
    v->addWidget(meter);
  }
  return column;
}

// Shows overlays inside two boxes of fixed size instead of over the whole page, so toasts and the
// dialog take up a known area of the picture.
QWidget* toasts_section() {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(heading("Notifications: info, success, error with details, link; page placeholder"));
  auto* stack = new QWidget;
  // The box has no layout, so it has no useful size hint of its own. Without the fixed size the
  // column would have nothing to reserve space by.
  stack->setFixedSize(760, 420);
  auto* root = new kit::OverlayRoot(stack);
  root->show_toast(toast::Toast::info("Installing Sodium into Survival, progress is in Activity"));
  root->show_toast(toast::Toast::success("Sodium 0.6.3 installed into Survival"));
  root->show_toast(toast::Toast::error("Could not install Iris.").technical("could not reach the service: timed out"));
  root->show_toast(toast::Toast::error("The author of pack.zip allows downloading it only on the website")
                       .link("Open download page", "https://example.invalid"));
  // With no layout in the box, the placeholder must be parented, placed and sized by hand. It
  // needs no show() call because the page is still hidden here, and showing the page later shows
  // its children too.
  auto* place = placeholders::render(route::Route::Discover);
  place->setParent(stack);
  place->move(0, 10);
  place->resize(place->sizeHint());
  v->addWidget(stack);
  v->addWidget(heading("Technical details dialog"));
  auto* host = new QWidget;
  host->setFixedSize(760, 300);
  // The overlay is created on the host before the dialog is requested, since technical_dialog is
  // handed nothing but the host.
  new kit::OverlayRoot(host);
  toast::technical_dialog(
      "could not reach the service: timed out after 30 s\n"
      "while fetching https://api.modrinth.com/v2/project/sodium/version",
      host);
  v->addWidget(host);
  return column;
}

// Draws one tone from start to end. The tone is put in use first because the sections read colours
// and fonts while they are built, and it is taken off last because painting reads them again. It
// runs once per tone in the same process, so everything is built anew each time.
void render(theme::spec::Tone tone, const std::filesystem::path& out, QApplication& app) {
  gallery::use_tone(tone, app);

  // Lives on the stack and becomes the parent of the title and the sections through its layout, so
  // leaving the function frees the whole tree before the next tone is drawn.
  gallery::Ground page;
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(28, 24, 28, 28);
  layout->setSpacing(10);
  auto* title = new QLabel(tone == theme::spec::Tone::Dark ? "Controls — dark" : "Controls — light");
  title->setFont(kit::ui_font(kit::rem(1.5f), 600));
  title->setStyleSheet(QStringLiteral("color: %1").arg(kit::qcolor(kit::body().ink).name(QColor::HexArgb)));
  layout->addWidget(title);
  // A braced list is evaluated from left to right, so the sections are built in the order they
  // appear, and all of them exist before the first is added.
  for (QWidget* section : {keys_section(), choices_section(), kit_section(), meters_section(), toasts_section()}) {
    layout->addWidget(section);
  }
  // expandedTo takes the larger value for each dimension. A hint of 900 by 2000 becomes 1100 by
  // 2000, while 1300 by 2000 stays as it is; the 0 leaves the height to the hint.
  page.resize(page.sizeHint().expandedTo(QSize(1100, 0)));
  page.show();
  // Lets the layout and paint work caused by show() run before the picture is taken. The second
  // pass gives a turn to work that was queued during the first.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // grab() paints the widgets again, and Ground reads the current look in its paintEvent, so this
  // has to come before leave_tone.
  QPixmap shot = page.grab();
  const std::filesystem::path file = gallery::tone_file(out, "gallery", tone);
  (void)gallery::save_picture(shot, file);
  gallery::leave_tone();
}

}  // namespace

// The exit code is 2 unless exactly one argument is given, and that check comes before the
// application object is made. Otherwise render runs for the light tone, then for the dark.
int main(int argc, char** argv) { return gallery::run_in_both_tones(argc, argv, render); }
