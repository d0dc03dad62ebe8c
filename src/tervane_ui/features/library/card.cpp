#include "tervane_ui/features/library/card.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QLayoutItem>
#include <string>
#include <utility>

#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/item.hpp"

namespace tervane_ui::features::library {
namespace {

namespace intent = live::intent;

void clear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    if (QLayout* inner = item->layout()) clear(inner);
    delete item;
  }
}

}  // namespace

std::function<void()> sending(const SendLive& send, live::LiveIntent intent) {
  return [send, intent = std::move(intent)] {
    if (send) send(intent);
  };
}

std::vector<kit::MenuEntry> card_menu(const live::LibraryCard& card, const SendLive& send, QWidget* host) {
  const std::string& id = card.id;
  QPointer<QWidget> where(host);
  auto ask_delete = [send, id, name = card.name, where] {
    if (!where) return;
    confirm_game_delete(where->window(), name, [send, id] {
      if (send) send(live::LiveIntent(intent::DeleteGame{.game = id}));
    });
  };
  std::vector<kit::MenuEntry> entries{
      {i18n::text("library-menu-play"), sending(send, live::LiveIntent(intent::Play{.game = id}))},
      {i18n::text("library-menu-open"), sending(send, live::LiveIntent(intent::OpenGame{.game = id}))},
      {i18n::text("library-menu-make-current"), sending(send, live::LiveIntent(intent::MakeCurrent{.game = id}))},
      {i18n::text("library-menu-collections"), sending(send, live::LiveIntent(intent::ChooseCollections{.game = id}))},
      {i18n::text("library-menu-copy"), sending(send, live::LiveIntent(intent::CopyGame{.game = id}))},
      // This desktop's own wording: the file manager, not Finder.
      {kit::reveal_label(), sending(send, live::LiveIntent(intent::RevealGame{.game = id}))},
      {i18n::text("library-menu-export"), sending(send, live::LiveIntent(intent::ExportGame{.game = id}))},
      {i18n::text("library-delete"), std::move(ask_delete)},
  };
  entries.back().dangerous = true;
  return entries;
}

GameCard::GameCard(SendLive send, QWidget* parent)
    : kit::Faceplate("live-card", 0, kit::body(), {}, parent), send_(std::move(send)) {}

void GameCard::show_card(const live::LibraryCard& card, std::size_t position) {
  const bool moved = position != position_;
  const bool changed = !(card == card_) || texts_ != i18n::generation();
  position_ = position;
  if (changed) {
    card_ = card;
    stale_ = true;
  }
  if (stale_ && filled_) {
    rebuild();
  } else if (moved || stale_) {
    renumber();
  }
}

void GameCard::fill() {
  filled_ = true;
  if (!stale_) return;
  rebuild();
  // Polished now, not when first shown: the page's cells take the first card's size, which a
  // card built out of view would otherwise give before its style has set its fonts.
  ensurePolished();
}

void GameCard::renumber() {
  const std::string n = std::to_string(position_);
  setObjectName(QString::fromStdString("live-card-" + n));
  if (play_) play_->setObjectName(QString::fromStdString("live-play-" + n));
  if (favorite_) favorite_->setObjectName(QString::fromStdString("live-favorite-" + n));
  if (more_) more_->setObjectName(QString::fromStdString("live-card-more-" + n));
}

bool GameCard::resting() const {
  if (hovered()) return false;
  QWidget* focus = QApplication::focusWidget();
  return focus == nullptr || (focus != this && !isAncestorOf(focus));
}

void GameCard::go_live() {
  picture_ = QPixmap();
  if (live_) return;
  live_ = true;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setUpdatesEnabled(true);
  update();
}

void GameCard::paintEvent(QPaintEvent* event) {
  if (taking_picture_) {
    Faceplate::paintEvent(event);
    return;
  }
  if (!resting()) {
    go_live();
    Faceplate::paintEvent(event);
    return;
  }
  const qreal ratio = devicePixelRatioF();
  if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != size() ||
      picture_.devicePixelRatio() != ratio) {
    go_live();
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    taking_picture_ = true;
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    taking_picture_ = false;
    picture_ = std::move(picture);
  }
  QPainter(this).drawPixmap(QPoint(0, 0), picture_);
  if (live_) {
    // Turning updates off does not ask for a paint, so this one stays the last.
    live_ = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setUpdatesEnabled(false);
  }
}

bool GameCard::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::LayoutRequest:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      go_live();
      break;
    default:
      break;
  }
  return Faceplate::event(event);
}

bool GameCard::eventFilter(QObject* watched, QEvent* event) {
  // The insides' own changes of look: focus coming or going, a key shown or hidden. A new size
  // is seen when painting; shown again, a card gets resize events of an unchanged size.
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
      go_live();
      break;
    default:
      break;
  }
  return Faceplate::eventFilter(watched, event);
}

void GameCard::rebuild() {
  go_live();
  stale_ = false;
  texts_ = i18n::generation();
  setObjectName(QString::fromStdString("live-card-" + std::to_string(position_)));
  // The plate's own click opens the game's page.
  set_on_open(sending(send_, live::LiveIntent(intent::OpenGame{.game = card_.id})));
  clear(content());
  const kit::Body colors = kit::body();

  content()->addSpacing(6);
  // Palette by loader, accent by the card's variant: a game keeps its cover while its id and
  // loader stay.
  const auto palette = static_cast<std::uint8_t>(filter_value(card_.loader) - 1);
  QWidget* screen =
      kit::cover_tile({}, card_.cover_seed, static_cast<std::uint8_t>(palette + 5 * card_.cover_variant), colors);
  screen->setMinimumSize(0, 0);
  screen->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  content()->addWidget(kit::display_window(screen, colors));
  content()->addWidget(kit::faceplate_head(card_.name, live::loader_label(card_.loader), colors));

  auto* info = new QHBoxLayout;
  info->setContentsMargins(0, 0, 0, 0);
  info->addWidget(new kit::Tag(card_.game_version, kit::TagKind::Plain));
  info->addStretch(1);
  info->addWidget(
      kit::reading(card_.last_played ? *card_.last_played : std::string(i18n::text("library-never-played")), colors));
  content()->addLayout(info);

  auto* keys = new QHBoxLayout;
  keys->setContentsMargins(0, 0, 0, 0);
  const std::string n = std::to_string(position_);
  keys->addWidget(
      play_ = new key::KeyButton(kit::action("live-play-" + n, i18n::text("library-play"), assets::UiIcon::Play, false,
                                             sending(send_, live::LiveIntent(intent::Play{.game = card_.id})))));
  keys->addStretch(1);
  favorite_ =
      new key::KeyButton(key::KeySpec("live-favorite-" + n)
                             .icon(card_.favorite ? assets::UiIcon::StarFilled : assets::UiIcon::Star)
                             .tooltip(i18n::text(card_.favorite ? "library-unfavorite" : "library-favorite"))
                             .kind(key::KeyFace::Bare)
                             .size(key::KeySize::Small)
                             .on_click(sending(send_, live::LiveIntent(intent::ToggleFavorite{.game = card_.id}))));
  keys->addWidget(favorite_);
  more_ = new key::KeyButton(
      kit::more_key("live-card-more", position_, card_menu(card_, send_, this), key::KeySize::Small));
  keys->addWidget(more_);
  content()->addLayout(keys);
  for (QWidget* inside : findChildren<QWidget*>()) inside->installEventFilter(this);
}

}  // namespace tervane_ui::features::library
