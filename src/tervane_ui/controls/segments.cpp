/*
 * Builds two kinds of chooser from a `SegmentsSpec`. In both, `apply` stores the spec, rebuilds
 * the children only if the number of labels or a structural field has changed (`id` for the keys,
 * `wrap` for the tabs), then gives each child its label, chosen state and a callback with its
 * index. A click only reaches the caller's handler; the chosen one moves with the next `apply`.
 * The vectors hold plain pointers to widgets that Qt owns, so they must be refilled whenever the
 * children are replaced.
 */
#include "tervane_ui/controls/segments.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <fmt/format.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::controls {
namespace {

constexpr int tab_height = 30;
constexpr float tab_padding = 16;

// `takeAt` hands over the layout item but not its widget, so both need deleting. The widget goes
// by `deleteLater` because a rebuild can be started from the click handler of a key inside it,
// which is then still running.
void clear_layout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
}

}  // namespace

Segments::Segments(SegmentsSpec spec, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // 8 px between caps; each key brings its side margins.
  row->setSpacing(8 - key::KeyButton::margins.left() - key::KeyButton::margins.right());
  row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  apply(std::move(spec));
}

void Segments::apply(SegmentsSpec spec) {
  // Compare before `spec_` is overwritten, or the old id is lost.
  bool same_count = spec.labels.size() == keys_.size() && spec.id == spec_.id;
  spec_ = std::move(spec);
  // One copy of the handler serves all the callbacks, so they do not depend on `spec_`, which the
  // next `apply` replaces.
  auto shared = std::make_shared<std::function<void(std::size_t)>>(spec_.handler);
  if (!same_count) {
    clear_layout(layout());
    keys_.clear();
    lamps_.clear();
    for (std::size_t i = 0; i < spec_.labels.size(); ++i) {
      auto* lamp = new Lamp;
      auto* key = new key::KeyButton;
      keys_.push_back(key);
      lamps_.push_back(lamp);
      layout()->addWidget(new LedOver(lamp, key));
    }
  }
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // With two labels and `selected` at 2 no index matches, so every key is up and every lamp
    // dark.
    bool chosen = i == spec_.selected;
    keys_[i]->apply(key::KeySpec(spec_.id, i)
                        .label(spec_.labels[i])
                        .size(key::KeySize::Small)
                        .kind(key::KeyFace::White)
                        .selected(chosen)
                        .strong(chosen)
                        .min_width(64)
                        .on_click([shared, i] {
                          if (*shared) (*shared)(i);
                        }));
    lamps_[i]->set_on(chosen);
  }
}

key::KeyButton* Segments::key(std::size_t index) const { return index < keys_.size() ? keys_[index] : nullptr; }
Lamp* Segments::lamp(std::size_t index) const { return index < lamps_.size() ? lamps_[index] : nullptr; }

PortTab::PortTab(QWidget* parent) : Control(parent) {
  focusable(*this, true, FocusOnPress::Yes);
  setCursor(Qt::PointingHandCursor);
}

void PortTab::set(std::string label, bool chosen, bool wrap, std::function<void()> on_click) {
  label_ = std::move(label);
  chosen_ = chosen;
  on_click_ = std::move(on_click);
  setAccessibleName(QString::fromStdString(label_));
  // When wrapping, a tab keeps its full text width and moves to the next row; otherwise it may
  // shrink as far as `minimumSizeHint`.
  setSizePolicy(wrap ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
  updateGeometry();
  update();
}

theme::spec::Color PortTab::fill() const {
  kit::Body b = kit::body();
  if (chosen_) return b.orange;
  return hovered() ? theme::tokens::step(b.key_grey) : b.key_grey;
}

QSize PortTab::sizeHint() const {
  // The chosen label is set in weight 500 and may be wider, so this font must match the one in
  // `paintEvent`, and `set` has to announce a new geometry.
  QFontMetricsF fm(kit::ui_font(kit::rem(0.75f), chosen_ ? 500 : 400));
  float width = static_cast<float>(fm.horizontalAdvance(QString::fromStdString(label_))) + 2 * tab_padding;
  return QSize(static_cast<int>(std::ceil(width)), tab_height).grownBy(margins);
}

// Padding alone, without text: 32 × 30, or 38 × 39 with the margins.
QSize PortTab::minimumSizeHint() const { return QSize(static_cast<int>(2 * tab_padding), tab_height).grownBy(margins); }

void PortTab::activate() {
  if (on_click_) {
    // The handler may lead back to `set`, which replaces `on_click_`; the copy also keeps the
    // shared handler behind it alive until the call returns.
    auto handler = on_click_;
    handler();
  }
}

void PortTab::paintEvent(QPaintEvent*) {
  kit::Body b = kit::body();
  QPainter p(this);
  QRectF cell = box();
  if (focus_visible()) {
    p.setRenderHint(QPainter::Antialiasing);
    kit::paint_focus_ring(p, cell, 0, b);
  }
  p.fillRect(cell, kit::qcolor(fill()));
  p.setPen(kit::qcolor(chosen_ ? b.on_orange : b.ink));
  p.setFont(kit::ui_font(kit::rem(0.75f), chosen_ ? 500 : 400));
  QFontMetricsF fm(p.font());
  QString text = fm.elidedText(QString::fromStdString(label_), Qt::ElideNone, cell.width());
  p.drawText(cell, Qt::AlignCenter, text);
}

PortTabs::PortTabs(SegmentsSpec spec, QWidget* parent) : QWidget(parent) {
  spec_ = std::move(spec);
  rebuild();
}

void PortTabs::rebuild() {
  // A rebuild may run inside a tab's own click, so the tabs are deleted later. The layout has to
  // go at once, because a widget accepts no second one while the first is installed.
  for (PortTab* tab : tabs_) tab->deleteLater();
  tabs_.clear();
  delete layout();
  // 1 px between tabs: the tabs' own side margins overlap into the gap.
  int gap = 1 - Control::margins.left() - Control::margins.right();
  QLayout* strip;
  if (spec_.wrap) {
    strip = new kit::FlowLayout(this, gap, 1 - Control::margins.top() - Control::margins.bottom());
  } else {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    strip = row;
  }
  // Kept apart from `spec_.wrap`, which `apply` overwrites before it rebuilds.
  built_wrap_ = spec_.wrap;
  for (std::size_t i = 0; i < spec_.labels.size(); ++i) {
    auto* tab = new PortTab(this);
    tabs_.push_back(tab);
    strip->addWidget(tab);
  }
  if (!spec_.wrap) static_cast<QHBoxLayout*>(strip)->addStretch(0);
  // Count and wrap now match the spec, so this call fills in the tabs and does not rebuild again.
  apply(spec_);
}

void PortTabs::apply(SegmentsSpec spec) {
  // The id needs no rebuild here, as every `apply` names the tabs afresh.
  bool rebuild_needed = spec.labels.size() != tabs_.size() || spec.wrap != built_wrap_;
  spec_ = std::move(spec);
  if (rebuild_needed) {
    rebuild();
    return;
  }
  auto shared = std::make_shared<std::function<void(std::size_t)>>(spec_.handler);
  for (std::size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i]->setObjectName(QString::fromStdString(fmt::format("{}-{}", spec_.id, i)));
    tabs_[i]->set(spec_.labels[i], i == spec_.selected, spec_.wrap, [shared, i] {
      if (*shared) (*shared)(i);
    });
  }
}

PortTab* PortTabs::tab(std::size_t index) const { return index < tabs_.size() ? tabs_[index] : nullptr; }

}  // namespace tervane_ui::controls
