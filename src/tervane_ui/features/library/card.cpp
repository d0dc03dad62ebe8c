#include "tervane_ui/features/library/card.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "tervane_ui/features/library/collections.hpp"
#include "tervane_ui/features/library/order.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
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

// The card's cover, name, loader, version and last play as one picture. It is drawn by the
// kit's own widgets once per change of the game, away from any paint, and then only painted:
// a card is four widgets (this and its three keys), so showing one is cheap.
class CardFace final : public QWidget {
 public:
  explicit CardFace(const live::LibraryCard& card) {
    setObjectName(QStringLiteral("live-card-face"));
    const kit::Body colors = kit::body();
    QWidget sheet;
    sheet.setAttribute(Qt::WA_DontShowOnScreen);
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);  // the plate's own column spacing
    column->addSpacing(6);
    // Palette by loader, accent by the card's variant: a game keeps its cover while its id and
    // loader stay.
    const auto palette = static_cast<std::uint8_t>(filter_value(card.loader) - 1);
    QWidget* screen =
        kit::cover_tile({}, card.cover_seed, static_cast<std::uint8_t>(palette + 5 * card.cover_variant), colors);
    screen->setMinimumSize(0, 0);
    screen->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    column->addWidget(kit::display_window(screen, colors));
    const std::string loader(live::loader_label(card.loader));
    column->addWidget(kit::faceplate_head(card.name, loader, colors));
    auto* info = new QHBoxLayout;
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(new kit::Tag(card.game_version, kit::TagKind::Plain));
    info->addStretch(1);
    const std::string played = card.last_played ? *card.last_played : std::string(i18n::text("library-never-played"));
    info->addWidget(kit::reading(played, colors));
    column->addLayout(info);

    const int width = kit::Faceplate::width_px - 32;  // the plate's inner width
    sheet.setFixedWidth(width);
    sheet.ensurePolished();
    for (QWidget* inside : sheet.findChildren<QWidget*>()) inside->ensurePolished();
    column->activate();
    sheet.resize(width, column->sizeHint().height());
    column->activate();
    if (const auto* title = sheet.findChild<QLabel*>(QStringLiteral("faceplate-title"))) {
      title_box_ = QRect(title->mapTo(&sheet, QPoint(0, 0)), title->size());
    }
    title_ = QString::fromStdString(card.name);
    const qreal ratio = qApp->devicePixelRatio();
    picture_ = QPixmap(sheet.size() * ratio);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    sheet.render(&picture_, QPoint(), QRegion(), QWidget::DrawChildren);
    setFixedSize(sheet.size());
    setAccessibleName(QString::fromStdString(card.name + ", " + loader + ", " + card.game_version + ", " + played));
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(QPoint(0, 0), picture_); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      // The whole name, over the title only (it may be cut short).
      auto* help = static_cast<QHelpEvent*>(event);
      if (title_box_.contains(help->pos())) {
        QToolTip::showText(help->globalPos(), kit::plain_tooltip(title_), this, title_box_);
      } else {
        QToolTip::hideText();
      }
      return true;
    }
    return QWidget::event(event);
  }

 private:
  QPixmap picture_;
  QRect title_box_;
  QString title_;
};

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
    // This paint shows the insides themselves; the picture is taken once the paint is over,
    // since a widget cannot render itself while it paints.
    go_live();
    Faceplate::paintEvent(event);
    if (!picture_asked_) {
      picture_asked_ = true;
      QTimer::singleShot(0, this, [this] { take_picture(); });
    }
    return;
  }
  QPainter(this).drawPixmap(QPoint(0, 0), picture_);
  if (live_) {
    // Turning updates off does not ask for a paint, so this one stays the last.
    live_ = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setUpdatesEnabled(false);
  }
}

void GameCard::rest() {
  const qreal ratio = devicePixelRatioF();
  if (picture_.isNull() || picture_.deviceIndependentSize().toSize() != size() ||
      picture_.devicePixelRatio() != ratio) {
    take_picture();
  }
}

void GameCard::take_picture() {
  picture_asked_ = false;
  if (!isVisible() || !resting()) return;
  const qreal ratio = devicePixelRatioF();
  QPixmap picture(size() * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  taking_picture_ = true;
  render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  taking_picture_ = false;
  picture_ = std::move(picture);
  update();  // the next paint draws the picture and rests the insides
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
    case QEvent::FocusOut: go_live(); break;
    default: break;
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
    case QEvent::EnabledChange: go_live(); break;
    default: break;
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
  content()->addWidget(new CardFace(card_));

  auto* keys = new QHBoxLayout;
  keys->setContentsMargins(0, 0, 0, 0);
  // The keys' own margins hold their shadows and part them; a wider Play label ("开始游戏")
  // would otherwise squeeze the key below the width it paints.
  keys->setSpacing(0);
  const std::string n = std::to_string(position_);
  keys->addWidget(
      play_ = new key::KeyButton(kit::action("live-play-" + n, i18n::text("library-play"), assets::UiIcon::Play, false,
                                             sending(send_, live::LiveIntent(intent::Play{.game = card_.id})))));
  play_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
