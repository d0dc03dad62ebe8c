/*
 * Builds the release notes as a tree of widgets and opens it in a modal panel. show() parses each
 * release's text in the interface language and hands it to release(), which stacks the version
 * chip, the summary and a section_block() for each section. One counter passes by reference
 * through all of them, so item names stay unique across sections and releases. Widgets are made
 * without a parent and get their owner when they are put into a layout or panel.
 */
#include "tervane_ui/release_notes/dialog.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_core/endpoints.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/kit/rows.hpp"

namespace tervane_ui::release_notes::dialog {
namespace {

// The layout is installed on `owner`, which then owns it. The gap is given in rem and cut down to
// whole pixels.
QVBoxLayout* stack(QWidget* owner, float gap_rem) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(kit::rem(gap_rem)));
  return layout;
}

QWidget* rule(const kit::Body& colors) {
  auto* line = new QFrame;
  line->setObjectName(QStringLiteral("release-notes-rule"));
  line->setFixedHeight(1);
  // HexArgb keeps the hairline's alpha; the default form of name() would drop it and draw the line
  // opaque.
  line->setStyleSheet(QStringLiteral("background: %1").arg(kit::qcolor(colors.hairline).name(QColor::HexArgb)));
  return line;
}

}  // namespace

std::string changelog_address(std::string_view site, i18n::Locale locale) {
  return tervane_core::join_origin(site, locale == i18n::Locale::En ? "/en/docs/changelog/" : "/docs/changelog/");
}

QWidget* section_block(const Section& section, int& counter, const kit::Body& colors) {
  auto* items = new QWidget;
  QVBoxLayout* column = stack(items, 0.5f);
  for (const std::string& item : section.items) {
    // Counted up before use, so a counter starting at 0 names the first item 1. After sections of
    // 3 and 2 items, the next section begins with release-notes-item-6.
    ++counter;
    auto* text = kit::markdown("release-notes-item-" + std::to_string(counter), item, colors);
    column->addWidget(kit::marked_point(text, colors));
  }
  if (section.title.empty()) return items;
  return kit::section(section.title, colors, items);
}

QWidget* release(std::string_view version, const Notes& notes, bool show_version, int& counter,
                 const kit::Body& colors) {
  auto* block = new QWidget;
  QVBoxLayout* column = stack(block, 1.25f);
  if (show_version) {
    auto* chip_row = new QHBoxLayout;
    chip_row->setContentsMargins(0, 0, 0, 0);
    auto* chip = new kit::Tag(std::string(version), kit::TagKind::Plain);
    chip->setObjectName(QStringLiteral("release-notes-version"));
    chip_row->addWidget(chip);
    // The stretch takes the rest of the row, which keeps the chip at the left edge instead of
    // spread over the full width.
    chip_row->addStretch(1);
    column->addLayout(chip_row);
  }
  if (!notes.summary.empty()) column->addWidget(kit::plain_text("release-notes-summary", notes.summary, colors));
  for (const Section& section : notes.sections) column->addWidget(section_block(section, counter, colors));
  return block;
}

QWidget* show(const std::vector<const ReleaseNotes*>& releases, bool on_request, QWidget* window,
              std::string_view site) {
  if (releases.empty() || window == nullptr) return nullptr;
  const i18n::Locale locale = i18n::locale();
  const kit::Body colors = kit::body();
  // The list comes newest first, so its front names the version in the title even when older
  // releases follow.
  const std::string title_version(releases.front()->version);
  const std::string title = i18n::current_loader().format(
      on_request ? "release-notes-title" : "release-notes-updated", {{"version", title_version}});
  auto* panel = new kit::ModalPanel("release-notes-dialog", title, width_px, kit::ModalPanel::Leave::Dismissible);

  auto* content = new QWidget;
  QVBoxLayout* column = stack(content, 1.5f);
  int counter = 0;
  // A single release needs no chip, as the title is already given its version.
  const bool versions = releases.size() > 1;
  for (std::size_t i = 0; i < releases.size(); ++i) {
    if (i > 0) column->addWidget(rule(colors));
    const Notes notes = parse(releases[i]->text_in(locale));
    column->addWidget(release(releases[i]->version, notes, versions, counter, colors));
  }
  const int inner = width_px - panel->layout()->contentsMargins().left() - panel->layout()->contentsMargins().right();
  panel->column()->addWidget(new kit::FittingScroll(content, inner));

  // The click handler keeps its own copy of this string, because `site` is only a view and may be
  // gone by the time the key is pressed.
  const std::string changelog = changelog_address(site, locale);
  // The footer's stretch stands first: the all-notes key goes before it, "Got it" after.
  panel->footer()->insertWidget(0, new key::KeyButton(key::KeySpec("release-notes-all")
                                                          .label(i18n::text("release-notes-all"))
                                                          .kind(key::KeyFace::White)
                                                          .on_click([changelog] { kit::open_address(changelog); })));
  // The key sits inside the panel it closes. The guarded pointer turns null once the panel is
  // destroyed, and holds no ownership of it.
  QPointer<kit::ModalPanel> weak(panel);
  panel->footer()->addWidget(new key::KeyButton(key::KeySpec("release-notes-done")
                                                    .label(i18n::text("release-notes-done"))
                                                    .kind(key::KeyFace::Orange)
                                                    .on_click([weak] {
                                                      if (weak) weak->close();
                                                    })));
  // A panel that does not open is answered with null, as an empty list or a missing window is.
  if (!panel->open_in(window)) return nullptr;
  return panel;
}

}  // namespace tervane_ui::release_notes::dialog
