/*
 * Draws one search result as a card and lets the same card be filled again for another row.
 * card_view turns a row and the page's state into plain texts, tags, stats and an action; the
 * constructor lays out widgets from that, and show_row writes a new view into the widgets that
 * stand. The action can also change alone through set_action. Both ways end in build_action, which
 * reads row_, on_intent_ and action_, so these must be set before it runs. Clicks change nothing
 * here: they leave as intents through on_intent_.
 */
#include "tervane_ui/features/discover/view/card.hpp"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/menu.hpp"
#include "tervane_ui/kit/project_icon.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::discover::view {
namespace {

// Fixed widths keep the stats and action columns in line from card to card; the texts take the
// width that is left.
constexpr int stats_width = 112;
constexpr int action_width = 132;
// The light of the "Installed" chip.
constexpr kit::Color installed_light{.h = 0.38f, .s = 0.55f, .l = 0.5f, .a = 1.0f};

// One line cut with an ellipsis at its end; the card's columns decide its width.
kit::ElidedLine* line(std::string_view text, const QFont& font, kit::Color color) {
  auto* shown = new kit::ElidedLine(text, font, color, 16);
  // Ignored keeps the text's own length out of the layout, so a long summary is cut and cannot
  // widen the card.
  shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  return shown;
}

// The index counts from zero and the shown number from one, with at least two digits: 0 gives
// "01", 9 gives "10" and 99 gives "100".
std::string number_text(std::size_t index) {
  std::string out = std::to_string(index + 1);
  return out.size() < 2 ? "0" + out : out;
}

// The label in small muted monospace, the value beside it a little larger.
QWidget* stat_line(const CardStat& stat, const kit::Body& colors, QLabel*& label, QLabel*& value) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  label = kit::text_label(stat.label, kit::mono_font(kit::rem(0.625f)), colors.muted);
  value = kit::text_label(stat.value, kit::mono_font(kit::rem(0.75f), 500), colors.ink);
  // The layout makes both labels children of the line, so deleting the line deletes them too, and
  // the pointers handed out through label and value end with it.
  layout->addWidget(label);
  layout->addWidget(value);
  layout->addStretch(1);
  return line;
}

// Kind 0 is the accent and any other number is plain; card_view writes 0 and 1 to match.
kit::TagKind tag_kind(const CardTagView& tag) { return tag.kind == 0 ? kit::TagKind::Accent : kit::TagKind::Plain; }

}  // namespace

// The order decides: a project being installed shows Installing even when it is also in the
// installed list, so an update under way does not offer its key again. The index is part of each
// key's id, so a card that moves to another place needs a new action.
CardAction card_action(std::size_t index, const SearchRow& row, const DiscoverState& state) {
  if (state.installing.contains(row.project_id)) {
    return {.kind = CardAction::Kind::Installing,
            .id = key::KeySpec("live-installing", index).id,
            .label = std::string(i18n::text("discover-installing")),
            .update_file = std::nullopt,
            .update_version = std::nullopt};
  }
  // An installed project without a newer version gets a chip, which has no id and no click; with
  // one it gets a key that carries the file to replace and the version to fetch.
  if (auto at = state.installed.find(row.project_id); at != state.installed.end()) {
    if (!at->second.update) {
      return {.kind = CardAction::Kind::Installed,
              .id = {},
              .label = std::string(i18n::text("discover-installed")),
              .update_file = std::nullopt,
              .update_version = std::nullopt};
    }
    return {.kind = CardAction::Kind::Update,
            .id = key::KeySpec("live-update", index).id,
            .label = std::string(i18n::text("discover-update")),
            .update_file = at->second.file_name,
            .update_version = at->second.update};
  }
  return {.kind = CardAction::Kind::Install,
          .id = key::KeySpec("live-install", index).id,
          .label = std::string(i18n::text("discover-install")),
          .update_file = std::nullopt,
          .update_version = std::nullopt};
}

CardView card_view(std::size_t index, const SearchRow& row, const DiscoverState& state) {
  CardView out;
  out.number = number_text(index);
  out.title = row.title;
  // Upper case is made through QString because it knows letters beyond ASCII.
  out.author = qs(row.author).toUpper().toStdString();
  // The original stays in the row, so clearing the translation brings it back the next time the
  // view is made.
  out.summary = row.summary_translation.value_or(row.summary);
  // The order of the tags is fixed here, and show_lists matches them to widgets by position alone.
  if (row.site_only) out.tags.push_back({.text = std::string(i18n::text("discover-site-only")), .kind = 0});
  if (row.environment) out.tags.push_back({.text = environment_label(*row.environment), .kind = 1});
  for (const auto& tag : row.tags.shown) {
    out.tags.push_back({.text = tag_label(tag.text), .kind = std::uint8_t(tag.kind == CardTagKind::Loader ? 0 : 1)});
  }
  // The hidden tags are shown as a count: three of them give "+3", none gives no tag.
  if (!row.tags.hidden.empty()) out.tags.push_back({.text = "+" + std::to_string(row.tags.hidden.size()), .kind = 1});
  out.stats.push_back({.label = row.count_is_follows ? "FAV" : "DL", .value = row.count_label});
  // Without a date the card has one stat line instead of two, so a reused card may have to add or
  // drop one.
  if (!row.date_label.empty())
    out.stats.push_back({.label = row.date_is_updated ? "UPD" : "PUB", .value = row.date_label});
  out.action = card_action(index, row, state);
  out.open_in = i18n::current_loader().format("discover-open-in", {{"source", source_name(state, row.source)}});
  return out;
}

ResultCard::ResultCard(std::size_t index, SearchRow row, const DiscoverCtx& ctx, QWidget* parent)
    : QWidget(parent), index_(index), row_(std::move(row)), on_intent_(ctx.on_intent) {
  setObjectName(qs(key::KeySpec("live-result", index).id));
  setFixedHeight(card_height);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  // Made from row_, because the parameter row has already been moved from. The state behind ctx is
  // read only now; later changes have to come through show_row or set_action.
  const auto view = card_view(index, row_, *ctx.state);
  open_in_ = view.open_in;
  action_ = view.action;
  const auto colors = kit::body();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(14);
  number_ = kit::text_label(view.number, kit::mono_font(kit::rem(0.6875f)), colors.muted);
  // Room for three digits, so the icons stay in one column up to number 999.
  number_->setFixedWidth(QFontMetrics(number_->font()).horizontalAdvance(QStringLiteral("000")));
  layout->addWidget(number_, 0, Qt::AlignTop);

  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("live-result-icon"));
  frame->setFixedSize(52, 52);
  auto* frame_layout = new QVBoxLayout(frame);
  // Two pixels on each side of the 52 leave exactly the 48 of the icon.
  frame_layout->setContentsMargins(2, 2, 2, 2);
  icon_ = kit::project_icon(row_.icon_url, row_.icon_seed, colors, 48);
  frame_layout->addWidget(icon_);
  layout->addWidget(frame, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* first = new QHBoxLayout;
  first->setSpacing(8);
  // The author follows the title; both give way (title first) when the line is short.
  title_ = line(view.title, kit::ui_font(kit::rem(1.0f), 500), colors.ink);
  // Replaces the Ignored policy set by line(): the title asks for its own width, which keeps the
  // author right beside it, and can still shrink.
  title_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  author_ = line(view.author, kit::mono_font(kit::rem(0.6875f)), colors.muted);
  author_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  first->addWidget(title_);
  first->addWidget(author_, 0, Qt::AlignBottom);
  first->addStretch(1);
  texts->addLayout(first);
  summary_ = line(view.summary, kit::ui_font(kit::rem(0.8125f)), colors.muted);
  texts->addWidget(summary_);
  tags_box_ = new QHBoxLayout;
  tags_box_->setSpacing(4);
  for (const auto& tag : view.tags) {
    tags_.push_back(new kit::Tag(tag.text, tag_kind(tag)));
    tags_box_->addWidget(tags_.back());
  }
  // The stretch stays last; show_lists inserts new tags at their own index, which is always before
  // it.
  tags_box_->addStretch(1);
  texts->addLayout(tags_box_);
  layout->addLayout(texts, 1);

  auto* stats = new QWidget;
  stats->setFixedWidth(stats_width);
  stats_box_ = new QVBoxLayout(stats);
  stats_box_->setContentsMargins(0, 0, 0, 0);
  stats_box_->setSpacing(4);
  for (const auto& stat : view.stats) {
    StatLine shown;
    shown.line = stat_line(stat, colors, shown.label, shown.value);
    stats_.push_back(shown);
    stats_box_->addWidget(shown.line);
  }
  stats_box_->addStretch(1);
  layout->addWidget(stats);

  auto* action = new QWidget;
  action->setFixedWidth(action_width);
  action_slot_ = new QHBoxLayout(action);
  action_slot_->setContentsMargins(0, 0, 0, 0);
  action_slot_->addStretch(1);
  layout->addWidget(action);
  // Comes last because it needs both the action and the slot it is placed in.
  build_action();
}

// Fills a standing card for another row, with the same result as a new card. It does not make a
// parked card visible; that is left to the caller.
void ResultCard::show_row(std::size_t index, SearchRow row, const DiscoverCtx& ctx) {
  index_ = index;
  row_ = std::move(row);
  on_intent_ = ctx.on_intent;
  const auto view = card_view(index_, row_, *ctx.state);
  kit::show_project_icon(icon_, row_.icon_url, row_.icon_seed, kit::body());
  number_->setText(qs(view.number));
  title_->set_text(view.title);
  author_->set_text(view.author);
  summary_->set_text(view.summary);
  setObjectName(qs(key::KeySpec("live-result", index_).id));
  open_in_ = view.open_in;
  action_ = view.action;
  show_lists(view);
  // Allows the standing key or chip to be kept, which spares a new widget when both rows have the
  // same kind of action.
  build_action(true);
}

// A lookup by object name also finds hidden widgets, so a spare card gives up its names; otherwise
// it could be found in place of the card that now has that index.
void ResultCard::park() {
  hide();
  setObjectName(QString());
  if (action_widget_ != nullptr) action_widget_->setObjectName(QString());
}

// Works by position: going from four tags to two deletes the last two and rewrites the first two,
// and going back rewrites two and inserts two.
void ResultCard::show_lists(const CardView& view) {
  // Tags and stat lines beyond the row's go and the missing ones are made where a card made for
  // the row holds them, so its widgets stand in the same order.
  while (tags_.size() > view.tags.size()) {
    // Qt takes a deleted widget out of its parent and its layout, so no removal is needed first.
    delete tags_.back();
    tags_.pop_back();
  }
  for (std::size_t i = 0; i < view.tags.size(); ++i) {
    const auto& tag = view.tags[i];
    if (i < tags_.size()) {
      tags_[i]->set(tag.text, tag_kind(tag));
    } else {
      auto* made = new kit::Tag(tag.text, tag_kind(tag));
      tags_box_->insertWidget(static_cast<int>(i), made);
      // A new child comes last among the card's children, after the stats and the action. This
      // moves it to just before the stats, behind the earlier tags. It must follow insertWidget,
      // because stackUnder needs both widgets to have the same parent.
      made->stackUnder(stats_box_->parentWidget());
      // Shows the tag at once on a visible card; on a hidden one it appears together with the
      // card.
      made->setVisible(true);
      tags_.push_back(made);
    }
  }
  while (stats_.size() > view.stats.size()) {
    delete stats_.back().line;
    stats_.pop_back();
  }
  for (std::size_t i = 0; i < view.stats.size(); ++i) {
    if (i < stats_.size()) {
      stats_[i].label->setText(qs(view.stats[i].label));
      stats_[i].value->setText(qs(view.stats[i].value));
    } else {
      StatLine shown;
      shown.line = stat_line(view.stats[i], kit::body(), shown.label, shown.value);
      stats_.push_back(shown);
      // No restacking is needed here: the stat lines are the only widgets in their column, so a
      // new last one is already in its place.
      stats_box_->insertWidget(static_cast<int>(i), shown.line);
      shown.line->setVisible(true);
    }
  }
}

void ResultCard::set_action(const CardAction& action) {
  // An equal action leaves the key untouched, so a refresh that changes nothing does not replace
  // the widget under the pointer.
  if (action == action_) return;
  action_ = action;
  build_action();
}

void ResultCard::build_action(bool reuse) {
  // A key of the same kind takes the new row's click and id; a chip stays as it is.
  auto* key = dynamic_cast<key::KeyButton*>(action_widget_);
  // action_kind_ is the kind of the widget that stands, while action_ already holds the wanted
  // one. Comparing them is the only way to tell, so action_kind_ may be updated only after this
  // line.
  const bool kept = reuse && action_widget_ != nullptr && action_kind_ == action_.kind;
  // A chip carries nothing of its row, neither an id nor a click, so it fits the next installed
  // row unchanged.
  if (kept && key == nullptr) return;
  if (!kept) {
    delete action_widget_;
    action_widget_ = nullptr;
    // Without this, show_key would apply the new spec to the key just deleted.
    key = nullptr;
  }
  action_kind_ = action_.kind;
  const auto& row = row_;
  // The click keeps its own copies of the handler and the intent. It does not follow later changes
  // of row_, which is why a kept key must be given a new spec for each row.
  auto send = [on_intent = on_intent_](DiscoverIntent intent) {
    return [on_intent, intent = std::move(intent)] {
      if (on_intent) on_intent(intent);
    };
  };
  auto show_key = [&](key::KeySpec spec) {
    if (key != nullptr) {
      key->apply(std::move(spec));
      return;
    }
    action_widget_ = new key::KeyButton(std::move(spec));
  };
  switch (action_.kind) {
    case CardAction::Kind::Installing:
      // The key is disabled and has no handler, so a second click cannot start the same
      // installation again.
      show_key(kit::action(action_.id, action_.label, assets::UiIcon::Download, false, nullptr).disabled(true));
      break;
    case CardAction::Kind::Installed: action_widget_ = new kit::Chip(action_.label, installed_light); break;
    case CardAction::Kind::Update:
      show_key(kit::action(action_.id, action_.label, assets::UiIcon::RefreshCw, false,
                           send({DiscoverIntent::Update{.source = row.source,
                                                        .project = row.project_id,
                                                        .title = row.title,
                                                        .file_name = action_.update_file.value_or(std::string()),
                                                        .version = action_.update_version.value_or(std::string()),
                                                        .kind = row.kind}})));
      break;
    case CardAction::Kind::Install:
      show_key(kit::action(action_.id, action_.label, assets::UiIcon::Download, false,
                           send({DiscoverIntent::Install{.source = row.source,
                                                         .project = row.project_id,
                                                         .title = row.title,
                                                         .version = std::nullopt,
                                                         .kind = row.kind}})));
      break;
  }
  // A kept key already has its place in the slot; only a new widget is added.
  if (!kept) action_slot_->addWidget(action_widget_, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// The entries hold copies of the address and the handler, so they stay with the row the menu was
// opened for even if the card is filled again while it is open.
void ResultCard::fill_menu(QMenu& menu) const {
  menu.addAction(kit::menu_text(open_in_), [url = row_.url] { kit::open_address(url); });
  menu.addAction(qs(i18n::text("discover-copy-link")), [on_intent = on_intent_, url = row_.url] {
    if (on_intent) {
      on_intent({DiscoverIntent::CopyLink{.link = url, .message = std::string(i18n::text("discover-link-copied"))}});
    }
  });
}

void ResultCard::paintEvent(QPaintEvent*) {
  const auto colors = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kit::qcolor(colors.hairline), 1));
  p.setBrush(kit::qcolor(hovered_ ? colors.panel : colors.page));
  // A pen one pixel wide is centred on its path, so moving the path in by half a pixel puts the
  // outline on whole pixels inside the card.
  p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6));
}

void ResultCard::mouseReleaseEvent(QMouseEvent* event) {
  // The release must still be over the card, so pressing and then dragging off it opens nothing.
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (on_intent_) on_intent_({DiscoverIntent::Open{.source = row_.source, .project = row_.project_id, .kind = row_.kind}});
}

void ResultCard::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  fill_menu(menu);
  // exec returns only once the menu has closed, so the menu can live on the stack.
  menu.exec(event->globalPos());
}

void ResultCard::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void ResultCard::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void ResultCard::hideEvent(QHideEvent* event) {
  // A spare card shown again elsewhere learns of the pointer from its next enter.
  if (!event->spontaneous()) hovered_ = false;
  QWidget::hideEvent(event);
}

}  // namespace tervane_ui::features::discover::view
