/*
 * Turns an inspected block into a card floating beside it, and carries choices, inspections and
 * icon requests between the view and its viewer. The functions in inspect_card work out place, box
 * and slot layout, so a caller can position the card without building it. show_block compares the
 * block and a key of outside state with what is shown, and calls build when either differs.
 * Requests that come too early wait in pending_choice_ or focus_block_. Arriving icons alter the
 * key, so the next show_block draws them.
 */
#include "tervane_ui/schematic_studio/inspect_card.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <fmt/format.h>
#include <set>

#include "tervane_ui/assets/assets.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/flow_layout.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/schematic_studio/header.hpp"
#include "tervane_ui/schematic_studio/materials.hpp"
#include "tervane_ui/schematic_studio/plain_line.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/schematic_studio/viewport.hpp"
#include "tervane_ui/schematic_studio/words.hpp"

namespace tervane_ui::schematic_studio {
namespace inspect_card {

// Tries the room above and below the block, and falls back to the lower left corner when there is
// no rectangle, the block is off screen or neither side offers 60 px. Heights are capped at 320
// px, and the fallback height also at 0 from below, so an unmeasured viewport gives an empty card
// and not a negative one.
Placement placement(const std::optional<std::array<float, 4>>& rect, float width, float height, float reserve) {
  const Placement fallback{std::nullopt, reserve, 12, std::min(std::max(height - reserve - 8, 0.0f), 320.0f)};
  if (!rect) return fallback;
  const float x0 = (*rect)[0] * width;
  const float y0 = (*rect)[1] * height;
  const float x1 = (*rect)[2] * width;
  const float y1 = (*rect)[3] * height;
  if (x0 > width || y0 > height || x1 < 0 || y1 < 0) return fallback;
  // A block partly off screen still has a centre inside the viewport after this clamp, so the card
  // stays near the visible part.
  const float centre = std::clamp((x0 + x1) / 2, 0.0f, width);
  // 108 is half the card's width of 216, and 224 is that width plus an 8 px margin. The inner max
  // keeps the upper bound from falling under the lower one in a narrow viewport, which std::clamp
  // does not allow.
  const float left = std::clamp(centre - 108, 8.0f, std::max(width - 224, 8.0f));
  // The 16 px are two gaps of 8, one between card and block and one at the viewport's top. Below,
  // a single gap is taken off because the reserve already keeps the bottom free.
  const float above = y0 - 16;
  const float below = height - reserve - y1 - 8;
  if (std::max(above, below) < 60) return fallback;
  // Above is preferred once it has 140 px, even if below has more. For a block from y 100 to 120
  // in a 400 px view with a reserve of 76, above is 84 and below is 196, so the card starts at 128
  // and may be 196 high.
  if (above < 140 && above < below) return {y1 + 8, std::nullopt, left, std::min(below, 320.0f)};
  return {std::nullopt, height - y0 + 8, left, std::min(above, 320.0f)};
}

// Content taller than max_height is cut to it and has to scroll. With `bottom` set the top edge
// follows from the height shown, so the card grows upwards and its lower edge stays put.
QRect box(const Placement& where, int wanted, float height) {
  const int shown = std::max(0, std::min(wanted, static_cast<int>(where.max_height)));
  const int top = where.top ? static_cast<int>(*where.top)
                            : static_cast<int>(height - where.bottom.value_or(0)) - shown;
  return {static_cast<int>(where.left), top, kWidth, shown};
}

std::map<std::uint32_t, CardStack> by_slot(const std::vector<CardStack>& stacks) {
  std::map<std::uint32_t, CardStack> out;
  for (const auto& stack : stacks) {
    // The sign is tested before the cast, since a negative slot cast to unsigned would become a
    // huge index that no grid row reaches.
    const std::uint32_t slot = stack.slot && *stack.slot > 0 ? static_cast<std::uint32_t>(*stack.slot) : 0;
    out.insert_or_assign(slot, stack);
  }
  return out;
}

std::vector<std::vector<std::uint32_t>> slot_rows(std::uint32_t columns, std::uint32_t count) {
  const std::uint32_t cols = std::max<std::uint32_t>(columns, 1);
  // Rounds up without adding to count first, so a count near the 32-bit limit cannot wrap. For 6
  // slots in 4 columns it gives 1 + 1 rows.
  const std::uint32_t rows = count / cols + (count % cols == 0 ? 0 : 1);
  std::vector<std::vector<std::uint32_t>> out(rows);
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t col = 0; col < cols; ++col) {
      // Computed in 64 bits because in the last row the index can run past count, and near the
      // 32-bit limit it would wrap to a small number and miss the break.
      const std::uint64_t index = std::uint64_t{row} * cols + col;
      if (index >= count) break;
      out[row].push_back(static_cast<std::uint32_t>(index));
    }
  }
  return out;
}

// Below kStackSize the number of stacks says nothing, so a shorter message without it is used.
std::string slot_tip(const tervane_block_assets::BlockNames& names, const CardStack& stack) {
  const std::string name = words::block_name(names, stack.id);
  const auto count = static_cast<std::int64_t>(stack.count);
  if (stack.count < words::kStackSize) {
    return i18n::current_loader().format("studio-inspect-stack", {{"name", name}, {"count", count}});
  }
  return i18n::current_loader().format("studio-inspect-stacks",
                                       {{"name", name}, {"count", count}, {"stacks", words::stacks(stack.count)}});
}

std::optional<std::string> count_label(std::uint32_t count) {
  if (count < 2) return std::nullopt;
  return std::to_string(count);
}

// The first reason that applies wins, so the order runs from the broadest obstacle to the most
// passing one. The result views a string literal and therefore never dangles.
std::optional<std::string_view> replace_reason(const StudioView& view) {
  if (!view.opened()) return "studio-pick-first";
  if (!view.can_edit()) return "studio-write-blocked";
  if (view.writing()) return "studio-write-busy";
  if (!view.open() || view.inspection().ready() == nullptr) return "studio-reading";
  return std::nullopt;
}

}  // namespace inspect_card

// --- the view's entry points ---------------------------------------------------------------------

void StudioView::choose_block(const std::string& block) {
  // Until the inspection is ready the choice is only stored, and a second early choice replaces
  // the first. take_pending_choice plays it back.
  if (inspection_.ready() == nullptr) {
    pending_choice_ = block;
    return;
  }
  // Has to be compared before chosen_block_ is overwritten. Choosing the same block again keeps
  // the filter, while another block, or a first choice, clears it.
  if (chosen_block_ != block) only_chosen_ = false;
  chosen_block_ = block;
  inspector_tab_ = InspectorTab::Materials;
  sync_focus();
  emit changed();
}

void StudioView::take_pending_choice() {
  // The exchange empties pending_choice_ before choose_block runs, so if the inspection is still
  // not ready the block is stored again and not lost.
  if (auto block = std::exchange(pending_choice_, std::nullopt)) choose_block(*block);
}

void StudioView::inspect_block(Cell3 position) {
  // The viewer inspects at once when its picture is ready, else as soon as it is.
  if (viewer_) {
    viewer_->remember_inspection(position);
  } else {
    focus_block_ = position;
  }
}

// Asks the viewer for pictures of the items in the inspected container. It may be called on each
// change, as ids already drawn or already asked for are skipped.
void StudioView::want_item_icons() {
  if (!viewer_ || !opened_) return;
  const ViewerFacts facts = viewer_->facts();
  if (!facts.inspected || !facts.inspected->contents || !facts.inspected->contents->items) return;
  // The set drops repeats, so four stacks of one item ask for one picture, and it gives the ids a
  // fixed order.
  std::set<std::string> wanted;
  for (const auto& stack : *facts.inspected->contents->items) {
    if (!item_icons_.contains(stack.id) && !item_icons_asked_.contains(stack.id)) wanted.insert(stack.id);
  }
  if (wanted.empty()) return;
  std::vector<std::string> ids(wanted.begin(), wanted.end());
  // The answer can come after the view is gone or another file was opened. The QPointer covers the
  // first case, and the file and ids captured by value let icons_arrived tell which request is
  // being answered.
  const bool taken = viewer_->item_icons(
      ids, inspect_card::kItemIconAsk,
      [weak = QPointer<StudioView>(this), file = *opened_, ids](std::optional<IconsAnswer> answer) {
        if (weak) weak->icons_arrived(file, ids, std::move(answer), /*items=*/true);
      });
  // Not taken: no worker runs; a later change asks again.
  if (taken) item_icons_asked_.insert(ids.begin(), ids.end());
}

// --- the card ------------------------------------------------------------------------------------

namespace {

QColor well_colour(const kit::Body& body) {
  // The dark tone's page and panel are too close to set a well apart: a veil of the muted ink does.
  return body.tone == theme::spec::Tone::Dark ? kit::qcolor(body.muted, 0.22f) : kit::qcolor(body.key_grey);
}

// One 20 px slot: the item's picture or a placeholder, its count over the lower right corner.
class SlotCell : public QWidget {
 public:
  SlotCell(std::uint32_t index, std::optional<CardStack> stack, QImage image, const StudioView& view,
           QWidget* parent = nullptr)
      : QWidget(parent), stack_(std::move(stack)), image_(std::move(image)) {
    setObjectName(qs(fmt::format("studio-inspect-slot-{}", index)));
    setFixedSize(20, 20);
    // names() is dereferenced, so the view must hold a name table before a cell with a stack is
    // made. Qt shows tool tips that look like rich text as markup, hence the escaping.
    if (stack_) setToolTip(escaped_tip(qs(inspect_card::slot_tip(*view.names(), *stack_))));
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const kit::Body body = kit::body();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::rounded(QRectF(rect()), 2), well_colour(body));
    // An empty slot still paints its well, which keeps the container's grid visible.
    if (!stack_) return;
    if (!image_.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRectF(2, 2, 16, 16), image_);
    } else {
      // The placeholder is centred: 5.2 + 9.6 + 5.2 makes the 20 px of the cell. It stands in
      // until a picture arrives and the card is rebuilt.
      painter.fillPath(kit::rounded(QRectF(5.2, 5.2, 9.6, 9.6), 2), kit::qcolor(body.muted, 0.5f));
    }
    if (auto label = inspect_card::count_label(stack_->count)) {
      QFont font = kit::mono_font(9);
      painter.setFont(font);
      const QString text = qs(*label);
      const QFontMetrics metrics(font);
      // The box ends 1 px short of the right edge and 1 px past the bottom one: its top is 20 + 1
      // - 10 = 11 and its height is 10.
      const QRectF at(width() - 1 - metrics.horizontalAdvance(text), height() + 1 - 10,
                      metrics.horizontalAdvance(text), 10);
      painter.setPen(kit::qcolor(body.page));
      // The count is drawn twice, first in the page colour half a pixel down and right, then in
      // ink on top, so it stays legible over a picture. Swapping the two would cover the ink.
      painter.drawText(at.translated(0.5, 0.5), Qt::AlignRight | Qt::AlignBottom, text);
      painter.setPen(kit::qcolor(body.ink));
      painter.drawText(at, Qt::AlignRight | Qt::AlignBottom, text);
    }
  }

 private:
  std::optional<CardStack> stack_;
  QImage image_;
};

// The rows come from the container's shape and not from its items, so empty slots get cells too,
// and a stack whose slot is at or past shape.count is not shown.
QWidget* slots_grid(const StudioView& view, const std::vector<CardStack>& items, const CardGrid& shape) {
  auto* grid = new QWidget;
  grid->setObjectName(QStringLiteral("studio-inspect-slots"));
  auto* column = new QVBoxLayout(grid);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  const auto stacks = inspect_card::by_slot(items);
  for (const auto& indexes : inspect_card::slot_rows(shape.columns, shape.count)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (const auto index : indexes) {
      std::optional<CardStack> stack;
      QImage image;
      if (auto found = stacks.find(index); found != stacks.end()) {
        stack = found->second;
        // A missing icon leaves the image null, which SlotCell paints as a placeholder.
        if (auto icon = view.item_icons().find(stack->id); icon != view.item_icons().end()) image = icon->second;
      }
      row->addWidget(new SlotCell(index, std::move(stack), std::move(image), view, grid));
    }
    // Takes up the spare width, so a short last row stays on the left under the columns above it.
    row->addStretch(1);
    column->addLayout(row);
  }
  return grid;
}

PlainLine* line(QWidget* parent, std::string_view id, std::string_view text, const QFont& font,
                theme::spec::Color colour) {
  auto* out = new PlainLine(parent);
  out->setObjectName(qs(id));
  out->set(text, font, colour);
  return out;
}

// The card floats over the 3D view: its shadow falls outside it, so a sibling under it draws it.
class CardShadow final : public QWidget {
 public:
  // Room for the shadow painted below: a blur of 12 px plus the shift of 4 px down makes 16. A
  // larger blur or shift needs a larger margin, or the shadow is cut off at the widget's edge.
  static constexpr int kMargin = 16;

  explicit CardShadow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("studio-inspect-shadow"));
    // The widget reaches 16 px past the card on each side, and without this it would swallow
    // clicks and drags meant for the 3D view there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    const kit::Body body = kit::body();
    const float alpha = body.tone == theme::spec::Tone::Dark ? 0.5f : 0.12f;
    const std::array<theme::tokens::Shadow, 1> medium{
        theme::tokens::Shadow{.color = {0, 0, 0, alpha}, .x = 0, .y = 4, .blur = 12, .spread = 0, .inset = false}};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // follow_shadow makes this widget the card's rectangle grown by kMargin, so taking the margin
    // off again gives the very outline that the card paints.
    const QRectF box = QRectF(rect()).adjusted(kMargin + 0.5, kMargin + 0.5, -kMargin - 0.5, -kMargin - 0.5);
    kit::paint_shadows(painter, box, 6, medium);
  }
};

}  // namespace

InspectCard::InspectCard(StudioView& view, QWidget* parent) : QFrame(parent), view_(view) {
  // Made as a child of the same parent, which owns it. A sibling added later lies on top, so
  // follow_shadow has to move it under the card.
  if (parent != nullptr) shadow_ = new CardShadow(parent);
  setObjectName(QStringLiteral("studio-inspect"));
  setFixedWidth(inspect_card::kWidth);
  auto* layout = new QVBoxLayout(this);
  const int pad = static_cast<int>(kit::rem(0.5f));
  layout->setContentsMargins(pad, pad, pad, pad);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("studio-inspect-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  // The card's own ground shows through the scroll area.
  QPalette clear = scroll_->palette();
  clear.setColor(QPalette::Window, Qt::transparent);
  scroll_->setPalette(clear);
  scroll_->viewport()->setPalette(clear);
  layout->addWidget(scroll_);
}

void InspectCard::show_block(const InspectedBlock& block) {
  // Holds what build reads besides the block. With no reason, 2 item icons, 5 block icons and
  // language generation 1 it starts "|2|5|1|", followed by the name table's address. Anything new
  // that build takes from the view must be added here, or the card goes stale.
  std::string key = std::string(inspect_card::replace_reason(view_).value_or("")) + "|" +
                    std::to_string(view_.item_icons().size()) + "|" + std::to_string(view_.block_icons().size()) +
                    "|" + std::to_string(i18n::generation()) + "|" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(view_.names().get()));
  // Viewer changes that leave the content alone end here, which spares a rebuild and keeps the
  // widgets under the pointer alive.
  if (shown_ == block && key == shown_key_ && content_ != nullptr) return;
  // Compares state and position alone, before shown_ is overwritten. When just the contents or
  // icons changed, the scroll offset is carried over, and another block starts at the top.
  const bool same_block = shown_ && shown_->block == block.block;
  shown_ = block;
  shown_key_ = std::move(key);
  const int offset = same_block ? scroll_->verticalScrollBar()->value() : 0;
  content_ = build(block);
  scroll_->setWidget(content_);  // deletes the former content
  scroll_->verticalScrollBar()->setValue(offset);
}

// Content whose height depends on its width is measured at the width left inside the margins, as
// the property chips wrap there. With margins of 8 px on both sides, say, that is 200 px, and
// content 90 px high gives 106.
int InspectCard::wanted_height() const {
  if (content_ == nullptr) return 0;
  const auto margins = contentsMargins() + layout()->contentsMargins();
  const int inner = inspect_card::kWidth - margins.left() - margins.right();
  const int content = content_->hasHeightForWidth() ? content_->heightForWidth(inner) : content_->sizeHint().height();
  return content + margins.top() + margins.bottom();
}

// Returns a widget without a parent, which the scroll area takes over in show_block. The click
// handlers capture copies of the strings, since `block` need not live as long as the keys.
QWidget* InspectCard::build(const InspectedBlock& block) {
  const kit::Body body = kit::body();
  const auto state = viewport::split_state(block.block.state);
  auto* content = new QWidget;
  // As wide as the card, whatever its lines would like: chips wrap, names are cut.
  content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* top = new QVBoxLayout;
  top->setSpacing(0);
  auto* head = new QHBoxLayout;
  head->setSpacing(static_cast<int>(kit::rem(0.25f)));
  head->addWidget(block_icon(view_, state.id, 20));
  head->addWidget(line(content, "studio-inspect-name", words::block_name(*view_.names(), state.id),
                       kit::ui_font(kit::rem(0.875f), 500), body.ink),
                  1);
  head->addWidget(new key::KeyButton(key::KeySpec("studio-inspect-copy")
                                         .tooltip(i18n::text("studio-inspect-copy"))
                                         .icon(assets::UiIcon::Copy)
                                         .size(key::KeySize::Mini)
                                         .kind(key::KeyFace::Bare)
                                         .on_click([text = block.block.state] {
                                           QGuiApplication::clipboard()->setText(qs(text));
                                         })));
  // The handlers hold the view weakly and do nothing once it is gone.
  QPointer<StudioView> weak(&view_);
  head->addWidget(new key::KeyButton(key::KeySpec("studio-inspect-close")
                                         .tooltip(i18n::text("common-close"))
                                         .icon(assets::UiIcon::X)
                                         .size(key::KeySize::Mini)
                                         .kind(key::KeyFace::Bare)
                                         .on_click([weak] {
                                           if (weak && weak->viewer() != nullptr) weak->viewer()->let_go();
                                         })));
  top->addLayout(head);
  const auto& at = block.block.position;
  top->addWidget(line(content, "studio-inspect-identity",
                      fmt::format("{} · {}, {}, {}", state.id, at[0], at[1], at[2]), kit::mono_font(kit::rem(0.75f)),
                      body.muted));
  column->addLayout(top);

  if (!state.properties.empty()) {
    auto* chips = new QWidget(content);
    chips->setObjectName(QStringLiteral("studio-inspect-properties"));
    auto* flow = new kit::FlowLayout(chips, static_cast<int>(kit::rem(0.25f)), static_cast<int>(kit::rem(0.25f)));
    for (std::size_t i = 0; i < state.properties.size(); ++i) {
      const auto& [name, value] = state.properties[i];
      auto* tag = new kit::Tag(words::property_line(name, value), kit::TagKind::Plain, chips);
      tag->setObjectName(qs(fmt::format("studio-inspect-property-{}", i)));
      // The tag shows a worded form of the property, so the tool tip gives the raw name=value as
      // it stands in the state.
      std::string raw = name;
      raw += '=';
      raw += value;
      tag->setToolTip(escaped_tip(qs(raw)));
      flow->addWidget(tag);
    }
    column->addWidget(chips);
  }

  if (const auto& contents = block.contents) {
    auto* held = new QVBoxLayout;
    held->setSpacing(static_cast<int>(kit::rem(0.25f)));
    // Items without a grid shape cannot be laid out, so both must be present.
    if (contents->items && contents->grid) held->addWidget(slots_grid(view_, *contents->items, *contents->grid));
    if (contents->name) {
      held->addWidget(line(content, "studio-inspect-custom-name",
                           i18n::current_loader().format("studio-inspect-quoted", {{"name", *contents->name}}),
                           kit::ui_font(kit::rem(0.75f)), body.ink));
    }
    for (std::size_t i = 0; i < contents->lines.size(); ++i) {
      held->addWidget(line(content, fmt::format("studio-inspect-line-{}", i), contents->lines[i],
                           kit::ui_font(kit::rem(0.75f)), body.ink));
    }
    column->addLayout(held);
  }

  auto* actions = new QHBoxLayout;
  actions->setSpacing(static_cast<int>(kit::rem(0.25f)));
  // Passes on the bare id without properties, because Materials is chosen by kind and not by
  // state.
  actions->addWidget(new key::KeyButton(key::KeySpec("studio-inspect-kind")
                                            .label(i18n::text("studio-inspect-kind"))
                                            .tooltip(i18n::text("studio-inspect-kind-tip"))
                                            .size(key::KeySize::Mini)
                                            .on_click([weak, id = state.id] {
                                              if (weak) weak->choose_block(id);
                                            })));
  // Read once per build. The key stays correct because the same reason is part of shown_key_, so a
  // write starting or ending rebuilds the card.
  const auto reason = inspect_card::replace_reason(view_);
  actions->addWidget(new key::KeyButton(key::KeySpec("studio-inspect-replace")
                                            .label(i18n::text("studio-detail-replace"))
                                            .disabled(reason.has_value())
                                            .tooltip(reason ? i18n::text(*reason) : std::string_view())
                                            .size(key::KeySize::Mini)
                                            .on_click([weak, replace = replace_, text = block.block.state] {
                                              if (weak && replace) replace(*weak, text);
                                            })));
  actions->addStretch(1);
  column->addLayout(actions);
  if (block.contents && !block.contents->data.empty()) {
    // On a line of its own at the right end: the card is too narrow for three keys in a row.
    auto* data = new QHBoxLayout;
    data->addStretch(1);
    auto spec = kit::technical("studio-inspect-data", block.contents->data, window());
    spec.key_size = key::KeySize::Mini;
    data->addWidget(new key::KeyButton(std::move(spec)));
    column->addLayout(data);
  }
  return content;
}

// The shadow is a sibling and gets none of the card's moves, resizes, shows, hides or restacking
// by itself, so each of them is passed on here.
bool InspectCard::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange: follow_shadow(); break;
    default: break;
  }
  return QFrame::event(event);
}

void InspectCard::follow_shadow() {
  if (shadow_ == nullptr) return;
  const int m = CardShadow::kMargin;
  shadow_->setGeometry(geometry().adjusted(-m, -m, m, m));
  // isHidden looks at the card's own state and not at its ancestors'. If just the parent is
  // hidden, the shadow stays marked as shown and comes back together with the card.
  shadow_->setVisible(!isHidden());
  shadow_->stackUnder(this);
}

void InspectCard::paintEvent(QPaintEvent* /*event*/) {
  const kit::Body body = kit::body();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards puts the 1 px outline on pixel centres, so it is drawn sharp and not cut
  // at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.fillPath(kit::rounded(box, 6), kit::qcolor(body.panel));
  painter.setPen(kit::qcolor(body.hairline));
  painter.drawPath(kit::rounded(box, 6));
}

}  // namespace tervane_ui::schematic_studio
