#include "tervane_ui/navigation/bar.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>
#include <fmt/format.h>

#include "tervane_ui/controls/lights.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::navigation {
namespace {

constexpr int page_column_max = 1120;
constexpr int page_column_padding = 40;
constexpr int title_max = 180;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string hint(const QKeySequence& keys) { return keys.toString(QKeySequence::NativeText).toStdString(); }

std::string spaced(std::string_view text, std::string_view shortcut) { return fmt::format("{}  {}", text, shortcut); }

// The chip's face colour: the panel over the tone's own page, so always opaque.
theme::spec::Color chip_surface(const kit::Body& body) {
  return theme::spec::over(body.panel, kit::Body::of(body.tone).page);
}

QHBoxLayout* row(QWidget* owner, int spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

// The count over the Activity tab: a lit light and the number on a small panel.
class Badge : public QWidget {
 public:
  explicit Badge(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("navigation-activity-badge")); }

  void set_text(const std::string& text) {
    text_ = qs(text);
    resize(sizeHint());
    setVisible(!text.empty());
    update();
  }
  const QString& text() const { return text_; }

  QSize sizeHint() const override {
    QFontMetricsF fm(font());
    const int inner = 6 + 3 + static_cast<int>(std::ceil(fm.horizontalAdvance(text_)));
    return {inner + 2 * 4 + 2, 14};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body body = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kit::qcolor(body.hairline), 1));
    p.setBrush(kit::qcolor(theme::spec::over(body.panel, kit::Body::of(body.tone).page)));
    p.drawRoundedRect(box, 2, 2);
    controls::paint_led(p, QRectF(5, 4, 6, 6), true, body);
    p.setFont(font());
    p.setPen(kit::qcolor(body.ink));
    p.drawText(QRectF(5 + 6 + 3, 0, width() - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
  }

 private:
  QFont font() const { return kit::mono_font(kit::rem(0.625f)); }
  QString text_;
};

std::string ActivityBadge::text() const {
  if (count == 0) return {};
  if (count > 99) return "99+";
  return std::to_string(count);
}

std::string route_hint(Route route) {
  switch (route) {
    case Route::Home:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_1));
    case Route::Library:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_2));
    case Route::Discover:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_3));
    case Route::Activity:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_4));
    case Route::Accounts:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_5));
    case Route::Settings:
      return hint(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  }
  return {};
}

std::string back_hint() { return hint(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)); }
std::string forward_hint() { return hint(QKeySequence(Qt::CTRL | Qt::Key_BracketRight)); }

Chip::Chip(const char* id, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(id));
  auto* layout = row(this, 4);
  const QMargins padding(6, 6, 6, 6);
  layout->setContentsMargins(shadow_room + padding);
  setMinimumHeight(56 + shadow_room.top() + shadow_room.bottom());
}

QRect Chip::panel() const { return rect().marginsRemoved(shadow_room); }

void Chip::paintEvent(QPaintEvent*) {
  kit::Body body = kit::body();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF box = QRectF(panel()).adjusted(0.5, 0.5, -0.5, -0.5);
  const kit::Shadow large[] = {
      {.color = theme::spec::Color{0, 0, 0, 0.10f}, .y = 10, .blur = 15, .spread = -3},
      {.color = theme::spec::Color{0, 0, 0, 0.10f}, .y = 4, .blur = 6, .spread = -4},
  };
  kit::paint_shadows(p, box, 8, large);
  p.setPen(QPen(kit::qcolor(body.hairline), 1));
  p.setBrush(kit::qcolor(chip_surface(body)));
  p.drawRoundedRect(box, 8, 8);
}

Bar::Bar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigation-bar"));
  column_ = new QWidget(this);
  auto* main_row = row(column_, 0);

  // Leading group: the chip with the history keys and title, then the restart key.
  auto* leading_group = new QWidget(column_);
  leading_group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* leading_row = row(leading_group, 8 - Chip::shadow_room.right());
  auto* leading = new Chip("navigation-leading", leading_group);
  back_ = new key::KeyButton(leading);
  forward_ = new key::KeyButton(leading);
  title_ = new QLabel(leading);
  title_->setObjectName(QStringLiteral("navigation-title"));
  title_->setContentsMargins(4, 0, 10, 0);
  title_->setMaximumWidth(title_max);
  title_->setMinimumWidth(0);
  leading->layout()->addWidget(back_);
  leading->layout()->addWidget(forward_);
  leading->layout()->addWidget(title_);
  update_ = new key::KeyButton(key::KeySpec("navigation-update"), leading_group);
  leading_row->addWidget(leading);
  leading_row->addWidget(update_);
  leading_row->addStretch(1);
  chips_.push_back(leading);

  // The capsule of the six tabs.
  auto* capsule = new Chip("global-navigation-capsule", column_);
  for (std::size_t i = 0; i < route::all_routes.size(); ++i) {
    auto* tab = new QWidget(capsule);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4 - controls::glow_margin);
    tabs_[i] = new key::KeyButton(tab);
    lamps_[i] = new controls::Lamp(tab);
    lamps_[i]->setObjectName(QStringLiteral("nav-light-%1").arg(i));
    column->addWidget(tabs_[i], 0, Qt::AlignHCenter);
    column->addWidget(lamps_[i], 0, Qt::AlignHCenter);
    capsule->layout()->addWidget(tab);
    if (route::all_routes[i] == Route::Activity) badge_ = new Badge(tab);
  }
  chips_.push_back(capsule);

  // Trailing group: the account and game zones come with the live feed.
  auto* trailing_group = new QWidget(column_);
  trailing_group->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row(trailing_group, 8 - Chip::shadow_room.left())->addStretch(1);

  for (QWidget* watched : std::initializer_list<QWidget*>{leading_group, update_, capsule}) {
    watched->installEventFilter(this);
  }
  leading->installEventFilter(this);

  main_row->addWidget(leading_group, 1);
  main_row->addWidget(capsule, 0);
  main_row->addWidget(trailing_group, 1);
  refresh();
}

int Bar::bar_height() const { return column_->sizeHint().height(); }

void Bar::apply(BarSpec spec) {
  spec_ = std::move(spec);
  refresh();
}

void Bar::refresh() {
  using assets::UiIcon;
  using key::KeyFace;
  using key::KeySize;
  const Leading& leading = spec_.leading;
  auto history_key = [](const char* id, UiIcon icon, std::string tooltip, bool enabled,
                        const std::function<void()>& callback) {
    return key::KeySpec(id)
        .size(KeySize::Small)
        .kind(KeyFace::Bare)
        .icon(icon)
        .tooltip(tooltip)
        .disabled(!enabled)
        .on_click([callback, enabled] {
          if (enabled && callback) callback();
        });
  };
  back_->apply(history_key("navigation-back", UiIcon::ChevronLeft, spaced(i18n::text("nav-back"), back_hint()),
                           leading.can_back, leading.back));
  forward_->apply(history_key("navigation-forward", UiIcon::ChevronRight,
                              spaced(i18n::text("nav-forward"), forward_hint()), leading.can_forward,
                              leading.forward));

  QString title = qs(leading.title);
  QFont title_font = kit::ui_font(kit::rem(0.875f), 500);
  title_->setFont(title_font);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, kit::qcolor(kit::body().ink));
  title_->setPalette(palette);
  const int room = title_max - title_->contentsMargins().left() - title_->contentsMargins().right();
  title_->setText(QFontMetrics(title_font).elidedText(title, Qt::ElideRight, room));
  title_->setToolTip(title);

  if (leading.update) {
    const ReadyUpdate& ready = *leading.update;
    std::string tooltip = ready.game_running
                              ? std::string(i18n::text("nav-update-game-running"))
                              : i18n::current_loader().format("nav-update-ready", {{"version", ready.version}});
    auto restart = ready.restart;
    update_->apply(key::KeySpec("navigation-update")
                       .size(KeySize::Large)
                       .kind(KeyFace::Orange)
                       .icon(UiIcon::RefreshCw)
                       .tooltip(tooltip)
                       .disabled(ready.game_running)
                       .on_click([restart] {
                         if (restart) restart();
                       }));
  }
  update_->setVisible(leading.update.has_value());

  for (std::size_t i = 0; i < route::all_routes.size(); ++i) {
    const Route tab = route::all_routes[i];
    auto on_route = spec_.on_route;
    tabs_[i]->apply(key::KeySpec("nav", static_cast<std::size_t>(tab))
                        .kind(KeyFace::White)
                        .size(KeySize::Regular)
                        .landmark(static_cast<assets::LandmarkIcon>(tab))
                        .tooltip(spaced(route::label(tab), route_hint(tab)))
                        .selected(tab == spec_.route)
                        .on_click([on_route, tab] {
                          if (on_route) on_route(tab);
                        }));
    lamps_[i]->set_on(tab == spec_.route);
  }
  badge_->set_text(spec_.activity.text());
  place_columns();
}

void Bar::place_columns() {
  // The page column: at most 1120 px, 40 px padding, centred; chips carry their shadow's room.
  const int column = std::min(width(), page_column_max);
  const int left = (width() - column) / 2 + page_column_padding - Chip::shadow_room.left();
  const int inner = std::max(0, column - 2 * page_column_padding + Chip::shadow_room.left() + Chip::shadow_room.right());
  column_->setGeometry(left, 0, inner, bar_height());
  column_->layout()->activate();
  // The Activity key's badge sits over its top right corner.
  const std::size_t activity = static_cast<std::size_t>(Route::Activity);
  QRect key_box = tabs_[activity]->geometry().marginsRemoved(controls::Control::margins);
  badge_->move(key_box.right() + 1 + 6 - badge_->width(), key_box.top() - 4);
  badge_->raise();
  mask_to_chips();
}

void Bar::mask_to_chips() {
  // Only the chips (and the restart key) take the pointer; the page beneath keeps the rest.
  QRegion region;
  for (Chip* chip : chips_) region += QRect(chip->mapTo(this, QPoint(0, 0)), chip->size());
  if (update_->isVisibleTo(this)) region += QRect(update_->mapTo(this, QPoint(0, 0)), update_->size());
  setMask(region);
}

bool Bar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      mask_to_chips();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void Bar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_columns();
}

}  // namespace tervane_ui::navigation
