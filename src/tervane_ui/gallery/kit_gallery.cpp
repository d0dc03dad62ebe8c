// The page-kit gallery, a development tool beside the control gallery: renders the blocks pages
// are assembled from (frames and headers with their actions and an open menu, sections and
// rows, lists, faceplates, list items, cell strips, record and transfer readings), in the light
// and in the dark tone, off screen, to one PNG per tone.
//
//   tervane_ui_kit_gallery /tmp/gallery     # writes kit-light.png and kit-dark.png
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tervane_ui/gallery/gallery_program.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/faceplate.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/item.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/meter.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/pictures/map_icons.hpp"
#include "tervane_ui/pictures/picture_view.hpp"

namespace {

using namespace tervane_ui;
using i18n::text;
using key::KeyButton;
using key::KeyFace;
using key::KeySize;
using key::KeySpec;
using kit::KitColors;

// Aligns the items at the top, unlike a row of small controls, because faceplates, readouts and
// pictures of different heights read better from a common upper edge. The box becomes the parent
// of the items, and the final stretch keeps them at the left.
QWidget* hrow(std::initializer_list<QWidget*> items, int gap = 16) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(gap);
  for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignTop);
  layout->addStretch(1);
  return box;
}

// Builds a new list at each call, shared in content by the page header, the first item, the
// faceplates and the open menu drawn in render. The handlers are empty because nothing is ever
// chosen here.
std::vector<kit::MenuEntry> game_menu() {
  // The entries with special flags are completed before the return, since the braced list copies
  // them into the vector and later changes would not reach those copies.
  kit::MenuEntry remove(text("library-delete"), [] {});
  remove.dangerous = true;
  kit::MenuEntry make_current(text("library-menu-make-current"), [] {});
  make_current.disabled = true;
  make_current.hint = "Already the current game";
  return {kit::MenuEntry(text("library-menu-play"), [] {}), kit::MenuEntry(text("library-menu-open"), [] {}),
          make_current, kit::MenuEntry(std::string(kit::reveal_label()), [] {}), remove};
}

QWidget* header_block(const KitColors& c) {
  // The id given as more_id matters beyond this function: render finds the header's key by this
  // text with "-0" after it. If only one of the two is changed, the lookup gives null and the
  // picture has no open menu.
  kit::PageActions actions{
      .first = kit::action("live-import", text("library-import-pack"), assets::UiIcon::Download, false, {}),
      .second = kit::action("live-new", text("library-new-game"), assets::UiIcon::Plus, true, {}),
      .entries = game_menu(),
      .more_id = "live-library-actions"};
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  // rem gives a fractional size while setSpacing takes whole pixels, so the cast drops the
  // fraction.
  v->setSpacing(static_cast<int>(kit::rem(1.25f)));
  v->addWidget(kit::header("Library", "12 games · 3 collections", actions.render(), c));
  auto* search = kit::search_field(c);
  search->setPlaceholderText("Search games");
  v->addWidget(kit::toolbar(search, new KeyButton(kit::ghost("sort", "Sort by name", {}))));
  return column;
}

// Stacks a numbered section of setting rows, a titled list with its own menu key, an empty list
// and a bare surface. The blocks that follow continue the numbering from 2 to 6.
QWidget* rows_block(const KitColors& c) {
  auto* column = new QWidget;
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(static_cast<int>(kit::rem(1.5f)));
  // The long path and the long argument line are there to show how a row treats text wider than
  // its space. Rows with nothing to press pass nullptr where the memory row passes its edit key.
  v->addWidget(kit::section_at(
      1, "Java runtimes", c,
      kit::panel_list({kit::path_row("java-0", "Java 21", std::string("Found on this computer"),
                                     "/usr/lib/jvm/java-21-openjdk-amd64/bin/java", nullptr, c),
                       kit::value_row("memory", "Memory", std::nullopt, "4096 MB",
                                      new KeyButton(kit::ghost("memory-edit", text("common-edit"), {})), c),
                       kit::line_row("args", "Arguments", std::nullopt,
                                     "-XX:+UseG1GC -XX:+ParallelRefProcEnabled -XX:MaxGCPauseMillis=200 "
                                     "-XX:+UnlockExperimentalVMOptions -XX:+DisableExplicitGC",
                                     nullptr, c)},
                      c)));
  v->addWidget(kit::section_with(
      "Recent changes", c, kit::more_key("changes-more", {kit::MenuEntry("View all", [] {})}, KeySize::Small),
      kit::list({kit::row("Sodium 0.6.0", "Updated from 0.5.11 · 2 h ago", kit::cover_tile({}, 11, 3, c),
                          new KeyButton(kit::technical("tech", "exit code 1", nullptr)), c),
                 kit::row("Lithium", "Added · yesterday", kit::cover_tile({}, 29, 7, c), nullptr, c)},
                c)));
  v->addWidget(kit::section("Empty list", c,
                            kit::list({kit::empty("No worlds yet", "Play the game once to create a world.", c)}, c)));
  auto* box = kit::surface(c);
  // Qt takes the margins as left, top, right, bottom, so this is 16 at the sides and 12 above and
  // below. The surface must already have a layout for this and the next line to work.
  box->layout()->setContentsMargins(16, 12, 16, 12);
  box->layout()->addWidget(kit::text_label("A surface holds whatever the page puts in it.", kit::ui_font(14), c.ink));
  v->addWidget(kit::section("Surface", c, box));
  return column;
}

// Shows list items from richly filled to sparse, so each optional part can be seen both present
// and absent. Every chain ends in render(c), which turns the collected parts into the widget the
// list takes.
QWidget* items_block(const KitColors& c) {
  // The remainder keeps the third argument between 0 and 19, well inside a uint8_t, whatever the
  // seed: 7 and 19 stay the same, 33 gives 13 and 41 gives 1.
  auto tile = [&](std::uint32_t seed) { return kit::cover_tile({}, seed, static_cast<std::uint8_t>(seed % 20), c); };
  // Collected here because an item's aside takes a single widget; it is used for "lan.local"
  // below, which then belongs to the item's widget tree.
  auto* badges = new QWidget;
  auto* badges_row = new QHBoxLayout(badges);
  badges_row->setContentsMargins(0, 0, 0, 0);
  badges_row->addWidget(kit::status("Online", kit::Tone::Ok, c));
  badges_row->addWidget(kit::status("Checking", kit::Tone::Idle, c));
  return kit::section_at(
      2, "Items", c,
      kit::list({kit::Item("Survival")
                     .lead(tile(7))
                     .status("Playing", kit::Tone::Live)
                     .tag("1.21.4", kit::TagKind::Plain)
                     .tag("Fabric", kit::TagKind::Accent)
                     .note("last played 2 h ago")
                     .reading(kit::count_of(12, 20, c))
                     .actions(new KeyButton(kit::more_key("world-more", 0, game_menu(), KeySize::Small)))
                     .render(c),
                 kit::Item("Old world")
                     .lead(tile(19))
                     .status("Damaged", kit::Tone::Fault)
                     .tag("1.12.2", kit::TagKind::Solid)
                     .render(c),
                 kit::Item("play.example.org")
                     .lead(tile(33))
                     .status("Online", kit::Tone::Ok)
                     .note("A Minecraft server · 12/100")
                     .reading(kit::reading("48 ms", c))
                     .reading(kit::signal(0, 48, c))
                     .render(c),
                 kit::Item("lan.local")
                     .lead(tile(41))
                     .status("Offline", kit::Tone::Idle)
                     .reading(kit::signal(1, 1200, c))
                     .aside(badges)
                     .render(c),
                 kit::Item("Downloads")
                     .reading(kit::cells(8, 5, c.orange, c.led_off, 10))
                     .reading(kit::count_of(5, std::nullopt, c))
                     .render(c)},
                c));
}

// Shows three plates that differ in picture, name and side text. The middle name is far longer
// than its neighbours and contains a dash outside ASCII, which tests the head of the plate.
QWidget* plates_block(const KitColors& c) {
  // The number n runs through the whole card: it goes to the Faceplate, picks the cover and makes
  // the key ids differ, for example "live-play-0" and "live-play-1".
  auto plate = [&](std::size_t n, const char* name, const char* side) {
    auto* card = new kit::Faceplate("card", n, c);
    card->content()->addSpacing(6);
    // Spreads the seeds so the three covers are not the same: n = 0, 1, 2 gives 5, 102 and 199.
    QWidget* screen = kit::cover_tile({}, static_cast<std::uint32_t>(n * 97 + 5), 2, c);
    // Lifts any size limits the tile came with, in both directions, so the display window alone
    // decides how large it gets.
    screen->setMinimumSize(0, 0);
    screen->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    card->content()->addWidget(kit::display_window(screen, c));
    card->content()->addWidget(kit::faceplate_head(name, side, c));
    auto* keys = new QWidget;
    auto* h = new QHBoxLayout(keys);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new KeyButton(
        kit::action("live-play-" + std::to_string(n), text("library-play"), assets::UiIcon::Play, false, {})));
    // Placed between the two keys, the stretch pushes play to the left edge and the menu key to
    // the right.
    h->addStretch(1);
    h->addWidget(new KeyButton(kit::more_key("live-card-more", n, game_menu(), KeySize::Small)));
    card->content()->addWidget(keys);
    return card;
  };
  return kit::section_at(
      3, "Faceplates", c,
      hrow({plate(0, "Survival", "fabric"), plate(1, "All the Mods 10 — To the Sky and Beyond", "modpack"),
            plate(2, "Vanilla", "release")}));
}

// The minimum width keeps the transfer display from being squeezed by the record display that
// shares its row.
QWidget* readouts_block(const KitColors& c) {
  kit::TransferDisplaySpec transfer{13107200.0, {{"Files", 7, 3, {}}, {"Left", 42, 4, {}}}, "Speed", "Tasks", 3, 12};
  auto* display = new kit::TransferDisplay("transfer", transfer);
  display->setMinimumWidth(560);
  return kit::section_at(
      4, "Readings", c,
      hrow({display, new kit::RecordDisplay("record", {{"Play time", 128, 4, "h"}, {"Worlds", 7, 3, {}}})}));
}

// Connects pictures_block, which fills the list, with settle_pictures, which polls it. The
// pointers do not own the views: those belong to the window and are destroyed at the end of
// render. The list may therefore be read only between pictures_block and the end of the same
// render.
std::vector<pictures::PictureView*>& picture_views() {
  static std::vector<pictures::PictureView*> views;
  return views;
}

// Waits until every picture of the window has answered.
void settle_pictures(QWidget& window) {
  // Bounds the wait: 400 rounds with 5 ms of sleep each make about two seconds, plus the time
  // spent painting. After that it returns even if a view is still loading, so a stuck picture
  // cannot hang the program.
  for (int round = 0; round < 400; ++round) {
    // repaint() paints at once instead of queueing an update, so the views get a paint call in
    // every round before their state is checked.
    window.repaint();
    QCoreApplication::processEvents();
    // Any state other than Loading counts as an answer, so a picture that could not be read ends
    // the wait as well as one that was drawn. With an empty list the check is true in the first
    // round.
    if (std::ranges::none_of(picture_views(),
                             [](auto* v) { return v->shown() == pictures::PictureView::Shown::Loading; })) {
      return;
    }
    QThread::msleep(5);
  }
}

// Pictures from an embedded asset and a file, a missing file, project icons with and without a
// picture.
QWidget* pictures_block(const KitColors& c, const std::filesystem::path& out) {
  // Being static, the cache is made on the first call, serves both tones and outlives every view
  // that holds a pointer to it. The shift gives 64 × 1,048,576 = 67,108,864, computed in 64 bits
  // because of the suffix.
  static pictures::PictureCache cache(2048, 64ull << 20, nullptr);
  std::filesystem::path sample = out / "gallery-sample.svg";
  // Mode "w" replaces the sample left by the previous tone or run. If the file cannot be opened,
  // the block is still built and the view is given the path all the same.
  if (FILE* file = std::fopen(sample.c_str(), "w")) {
    // The drawing measures 160 by 90, the same as the first view below, so it is shown without
    // scaling or bars.
    std::fputs(R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="90">)"
               R"(<rect width="160" height="90" fill="#2f6f4f"/><circle cx="120" cy="30" r="18" fill="#f2c14e"/>)"
               R"(<path d="M0 90 L50 40 L90 70 L120 50 L160 90 Z" fill="#1d3b2a"/></svg>)",
               file);
    // Closing flushes the buffered text to disk, which has to happen before a view is given the
    // path.
    std::fclose(file);
  }
  std::vector<pictures::PictureView*>& views = picture_views();
  // Drops the pointers left from the previous tone, whose views are already destroyed. Without
  // this, settle_pictures would follow dangling pointers in the second run.
  views.clear();
  // Creates a view and registers it for settle_pictures in one step, so a picture added through
  // this helper is waited for. The project icons below are not made here and are not in the list.
  auto view = [&](pictures::Source source, int w, int h) {
    auto* shown = new pictures::PictureView(&cache, std::move(source));
    shown->setFixedSize(w, h);
    shown->set_radius(3);
    views.push_back(shown);
    return shown;
  };
  auto* strip =
      hrow({view(pictures::Source::file(sample.string()), 160, 90),
            view(pictures::Source::asset("icons/lucide/play.svg"), 48, 48),
            view(pictures::Source::file("/nonexistent/picture.png"), 48, 48),
            kit::project_icon(std::nullopt, 3, c, 48, &cache), kit::project_icon(std::nullopt, 12, c, 48, &cache),
            kit::project_icon(std::nullopt, 1207, c, 112, &cache),
            kit::project_icon("https://example.invalid/icon.png", 3, c, 40, &cache)});
  return kit::section_at(5, "Pictures and project icons", c, strip);
}

// The world map's icons at the size the map draws them, then the four pins in a few colours.
QWidget* map_icons_block(const KitColors& c) {
  // This QImage constructor does not copy the bytes, so the pixels must stay alive until the
  // pixmap has been made. They do, because the argument lasts for the whole call, and the label
  // then holds its own pixmap. No line length is needed: four bytes per pixel always meet the
  // 32-bit alignment Qt expects.
  auto shown = [](const pictures::Pixels& pixels, int side) {
    QImage image(pixels.rgba->data(), static_cast<int>(pixels.width), static_cast<int>(pixels.height),
                 QImage::Format_RGBA8888);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                            .convertToFormat(QImage::Format_ARGB32)));
    // Scaling keeps the proportions, so a 16 by 32 icon at side 40 becomes 20 by 40. The fixed
    // square gives narrow icons the same cell as the others.
    label->setFixedSize(side, side);
    return label;
  };
  auto* grid = new QWidget;
  auto* rows = new QVBoxLayout(grid);
  rows->setContentsMargins(0, 0, 0, 0);
  QHBoxLayout* row = nullptr;
  // Walks the enum by number from 0 up to, but not including, Waypoint. This relies on the values
  // before Waypoint having no gaps and on at least one existing, because the first pass creates
  // the row that is used after the loop.
  for (std::uint8_t value = 0; value < static_cast<std::uint8_t>(pictures::MapIcon::Waypoint); ++value) {
    // Starts a new line at 0, 21, 42 and so on. A full line needs 21 × 40 pixels plus 20 gaps of
    // 6, which is 960 and fits the 1200 wide window.
    if (value % 21 == 0) {
      row = new QHBoxLayout;
      row->setSpacing(6);
      rows->addLayout(row);
    }
    row->addWidget(shown(*pictures::map_icon_pixels(static_cast<pictures::MapIcon>(value)), 40));
  }
  row->addStretch();
  auto* pins = new QHBoxLayout;
  pins->setSpacing(6);
  for (auto pin :
       {pictures::MapIcon::Waypoint, pictures::MapIcon::Death, pictures::MapIcon::Marker, pictures::MapIcon::Player}) {
    // Four pins in three colours give twelve markers. The player icon added after the loops comes
    // from map_icon_pixels, without a colour, for comparison at the same size.
    for (pictures::Rgb colour :
         {pictures::Rgb{255, 90, 26}, pictures::Rgb{80, 200, 120}, pictures::Rgb{90, 140, 255}}) {
      pins->addWidget(shown(*pictures::map_icon_marker(pin, colour), 24));
    }
  }
  pins->addWidget(shown(*pictures::map_icon_pixels(pictures::MapIcon::Player), 24));
  pins->addStretch();
  rows->addLayout(pins);
  return kit::section_at(6, "Map icons and pins", c, grid);
}

// Builds the page, sizes the window to the full content, waits for the pictures, grabs the window
// and then paints the open menu into the result. The tone has to stay in use until the menu has
// been drawn too.
void render(theme::spec::Tone tone, const std::filesystem::path& out, QApplication& app) {
  gallery::use_tone(tone, app);
  // Read after use_tone, since the colours follow the look in use; every block below gets this one
  // copy.
  KitColors c = kit::body();

  gallery::Ground ground;
  auto* layout = new QVBoxLayout(&ground);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(static_cast<int>(kit::rem(1.5f)));
  QWidget* head = header_block(c);
  v->addWidget(head);
  v->addWidget(kit::entrance(rows_block(c), "gallery", 0));
  v->addWidget(items_block(c));
  v->addWidget(plates_block(c));
  v->addWidget(readouts_block(c));
  v->addWidget(pictures_block(c, out));
  v->addWidget(map_icons_block(c));
  kit::ScrollFrame* frame = kit::page("kit-gallery", body);
  layout->addWidget(frame);
  ground.resize(1200, 100);
  // The body sits in a scroll frame, so whatever does not fit the window would be missing from the
  // picture. The window is therefore made as tall as the body's hint plus 162 pixels of allowance:
  // a body of 2000 gives 2162. The width is set beforehand, with a provisional height.
  int tall = body->sizeHint().height() + 46 + 96 + 20;
  ground.resize(1200, tall);
  ground.show();
  QCoreApplication::processEvents();
  // Comes after show(), so the views are painted in a visible window while they load. The pass
  // after it handles events still waiting before the grab.
  settle_pictures(ground);
  QCoreApplication::processEvents();
  QPixmap shot = ground.grab();

  // The header's more key with its menu open, drawn where the menu would drop.
  if (auto* more = head->findChild<KeyButton*>("live-library-actions-0")) {
    QMenu menu;
    kit::fill_menu(menu, game_menu());
    // The menu's width is needed to place it before it has been shown, so its size must be settled
    // first.
    menu.adjustSize();
    // The lower right corner of the key in window coordinates. For a 32 by 32 key at (1000, 40)
    // this is (1032, 72), and a menu 200 wide then opens at x = 832, with its right edge under the
    // key's.
    QPoint corner = more->mapTo(&ground, QPoint(more->width(), more->height()));
    // popup() returns at once, whereas exec() would block until somebody chose an entry.
    menu.popup(ground.mapToGlobal(corner - QPoint(menu.width(), 0)));
    // Highlights the first entry so the picture also shows the active state. front() needs a menu
    // that is not empty, which the entries from game_menu provide.
    menu.setActiveAction(menu.actions().front());
    QCoreApplication::processEvents();
    // A menu is a window of its own and so is not part of the grab above; it has to be painted
    // into the picture. The painter ends with this block, before the pixmap is saved.
    QPainter p(&shot);
    // Subtracting a y of -2 moves the menu down, leaving 2 pixels below the key: with the corner
    // at (1032, 72) and a width of 200 it is drawn at (832, 74).
    p.drawPixmap(corner - QPoint(menu.width(), -2), menu.grab());
    menu.close();
  }
  const std::filesystem::path file = gallery::tone_file(out, "kit", tone);
  (void)gallery::save_picture(shot, file);
  gallery::leave_tone();
}

}  // namespace

int main(int argc, char** argv) { return gallery::run_in_both_tones(argc, argv, render); }
