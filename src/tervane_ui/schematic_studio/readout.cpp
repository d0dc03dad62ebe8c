/*
 * Turns the viewer's current facts into a small bar of text and paints that bar. read_out decides
 * between nothing, a block and a hint, and returns it as a plain value; ReadOutBar::set fills its
 * labels from such a value and fits the bar to them. bar_box is plain arithmetic on the viewport's
 * size and the size the bar wants, so it needs no widget.
 */
#include "tervane_ui/schematic_studio/readout.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <fmt/format.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"
#include "tervane_ui/schematic_studio/words.hpp"

namespace tervane_ui::schematic_studio {
namespace readout {

std::optional<ReadOut> read_out(const StudioView& view) {
  const Viewer* viewer = view.viewer();
  if (viewer == nullptr) return std::nullopt;
  const ViewerFacts facts = viewer->facts();
  if (!facts.ready || facts.inspecting || facts.inspected) return std::nullopt;
  ReadOut out;
  out.slicing = facts.slicing;
  // While the mouse is captured a hovered block is ignored, even when the crosshair points at
  // nothing.
  const std::optional<PointedBlock>& pointed = facts.captured ? facts.crosshair : facts.hovered;
  if (pointed) {
    const auto state = viewport::split_state(pointed->state);
    std::string properties;
    const std::string separator(i18n::text("common-list-separator"));
    for (const auto& word : words::property_words(state.properties)) {
      if (!properties.empty()) properties += separator;
      properties += word;
    }
    out.block = Block{state.id, words::block_name(*view.names(), state.id), std::move(properties),
                      fmt::format("{}, {}, {}", pointed->position[0], pointed->position[1], pointed->position[2]),
                      {}};
    // A kind without an icon in the map leaves the null image set above, and the bar then hides
    // its icon label.
    if (auto icon = view.block_icons().find(state.id); icon != view.block_icons().end()) {
      out.block->icon = icon->second;
    }
  } else if (facts.notice) {
    // The viewer's own notice goes before the steering hints, but a pointed block hides it.
    out.hint = *facts.notice;
  } else if (facts.explore) {
    out.hint = i18n::text(facts.captured ? "model-hint-explore-captured" : "model-hint-explore");
  } else {
    out.hint = i18n::text("model-hint-orbital-pick");
  }
  return out;
}

QRect bar_box(QSize room, QSize wanted, bool slicing) {
  // A bar wanting 1200 px in a room 1000 px wide gets 920.
  const int width = std::min(wanted.width(), static_cast<int>(room.width() * 0.92));
  const int bottom = slicing ? kBottomSlicing : kBottom;
  // The top edge follows from the bottom one: a bar 30 px high in a room of 600 starts at 600 - 76
  // - 30 = 494, or at 458 while slicing. A negative wanted width, as in an unset QSize, becomes 0.
  return {static_cast<int>(kit::rem(0.75f)), room.height() - bottom - wanted.height(), std::max(width, 0),
          wanted.height()};
}

}  // namespace readout

ReadOutBar::ReadOutBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("studio-read-out"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(static_cast<int>(kit::rem(0.5f)), static_cast<int>(kit::rem(0.25f)),
                          static_cast<int>(kit::rem(0.5f)), static_cast<int>(kit::rem(0.25f)));
  row->setSpacing(static_cast<int>(kit::rem(0.5f)));
  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("studio-read-out-icon"));
  icon_->setFixedSize(24, 24);
  name_ = new PlainLine(this);
  properties_ = new PlainLine(this);
  position_ = new PlainLine(this);
  hint_ = new PlainLine(this);
  // The name and the position keep their width; only the property words give way.
  name_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  position_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  properties_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  row->addWidget(icon_);
  row->addWidget(name_);
  row->addWidget(properties_, 1);
  row->addWidget(position_);
  row->addWidget(hint_, 1);
}

// Either the block's labels or the hint are filled and shown, never both. The other labels keep
// their earlier text, which does no harm while they are hidden.
void ReadOutBar::set(const readout::ReadOut& read_out) {
  shown_ = read_out;
  const kit::Body body = kit::body();
  const QFont small = kit::ui_font(kit::rem(0.75f));
  if (read_out.block) {
    name_->set(read_out.block->name, kit::ui_font(kit::rem(0.875f)), body.ink);
    properties_->set(read_out.block->properties, small, body.muted);
    position_->set(read_out.block->position, kit::mono_font(kit::rem(0.75f)), body.muted);
  } else {
    hint_->set(read_out.hint, small, body.muted);
  }
  const bool pictured = read_out.block && !read_out.block->icon.isNull();
  if (pictured) {
    // The label is a fixed 24 px square and the picture keeps its proportions: 32 by 16 becomes 24
    // by 12.
    icon_->setPixmap(QPixmap::fromImage(
        read_out.block->icon.scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  icon_->setVisible(pictured);
  name_->setVisible(read_out.block.has_value());
  properties_->setVisible(read_out.block && !read_out.block->properties.empty());
  position_->setVisible(read_out.block.has_value());
  hint_->setVisible(!read_out.block);
  // Comes after the visibility changes, since hidden labels take no room in the layout's size
  // hint.
  adjustSize();
  update();
}

QSize ReadOutBar::sizeHint() const { return layout()->sizeHint(); }

void ReadOutBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(kit::rounded(QRectF(rect()), 4), kit::qcolor(kit::body().page, 0.92f));
}

}  // namespace tervane_ui::schematic_studio
