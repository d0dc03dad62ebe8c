#include "tervane_ui/shell/home_page.hpp"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::shell::home_page {
namespace {

using namespace home::presentation;
using hero::hero_carousel::Mode;

constexpr int most_width = 1120;
constexpr int side = 40;
constexpr int band_bottom = 88;
constexpr int wallpaper_top = 74;

// The page's scroll area. Qt's own size hint bounds the content's by a multiple of the font's
// height, and so builds a font engine for the application's face at its default size, which
// nothing on the page shows, at the busiest moment of the start-up. The page fills the room the
// window gives it whatever it hints; the bound stays about Qt's.
class PageScroll final : public QScrollArea {
 public:
  QSize sizeHint() const override {
    constexpr QSize bound(720, 480);
    const int frame = 2 * frameWidth();
    const QSize content = widget() != nullptr ? widget()->sizeHint().expandedTo(QSize(0, 0)) : QSize(0, 0);
    return (content + QSize(frame, frame)).boundedTo(bound);
  }
};

// A band whose children it places itself: the carousel fills it, the overlay's column stands
// 88 px over its lower edge.
class Band final : public QWidget {
 public:
  Band(QWidget* carousel, QWidget* overlay, QWidget* parent = nullptr)
      : QWidget(parent), carousel_(carousel), overlay_(overlay) {
    setObjectName(QStringLiteral("home-band"));
    carousel_->setParent(this);
    overlay_->setParent(this);
    overlay_->installEventFilter(this);
  }

  void place() {
    carousel_->setGeometry(rect());
    const int column = std::min(width(), most_width);
    const int inner = std::max(0, column - 2 * side);
    const int tall = overlay_->heightForWidth(inner) > 0 ? overlay_->heightForWidth(inner) : overlay_->sizeHint().height();
    overlay_->setGeometry((width() - column) / 2 + side, std::max(0, height() - band_bottom - tall), inner, tall);
    overlay_->raise();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    place();
  }
  // The overlay's content changed its size: it stays 88 px over the lower edge.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == overlay_ && event->type() == QEvent::LayoutRequest && overlay_->parent() == this) place();
    return false;
  }

 private:
  QWidget* carousel_;
  QWidget* overlay_;
};

// A column at most 1120 px wide, centred, with the given padding.
QWidget* centred_column(const char* id, QMargins padding, QVBoxLayout** inner) {
  auto* outer = new QWidget;
  outer->setObjectName(QString::fromLatin1(id));
  auto* row = new QHBoxLayout(outer);
  row->setContentsMargins(0, 0, 0, 0);
  auto* column = new QWidget;
  column->setMaximumWidth(most_width);
  *inner = new QVBoxLayout(column);
  (*inner)->setContentsMargins(padding);
  (*inner)->setSpacing(0);
  row->addWidget(column);
  return outer;
}

}  // namespace

std::uint8_t hero_scene(std::uint8_t scene) {
  static constexpr std::array<std::uint8_t, 4> scenes = {0, 2, 3, 1};
  return scenes[scene % 4];
}

Mode hero_mode(const HomePresentation& home) {
  const Subject* subject = home.subject();
  if (subject == nullptr) return {};
  const std::uint8_t scene = hero_scene(subject->scene);
  if (std::holds_alternative<Continue>(home.state)) return {.kind = 1, .scene = scene};
  if (const auto* launching = std::get_if<Launching>(&home.state)) {
    return {.kind = 2,
            .scene = scene,
            .value = static_cast<float>(launching->session.progress) / 10000.0f};
  }
  if (std::holds_alternative<Playing>(home.state)) return {.kind = 3, .scene = scene, .flag = 1, .value = 3.0f};
  // The hearth's prop is the game's own pick, so each game keeps its camp.
  return {.kind = 3, .scene = 4, .variant = static_cast<std::uint8_t>(subject->scene % 4), .value = 0.8f};
}

int band_height(int viewport_height) {
  return std::max(static_cast<int>(std::lround(0.56 * viewport_height)), 330);
}

bool wallpaper_shown() {
  const auto& wallpaper = kit::context().wallpaper;
  return wallpaper && wallpaper->picture && !wallpaper->picture_missing && !wallpaper->bare;
}

void HomeSlots::set_home(HomePresentation next) {
  const auto was = home_.game();
  const auto now = next.game();
  if (was && was != now && home_.running()) background_.insert_or_assign(*was, std::move(home_));
  if (now && was != now) {
    if (auto kept = background_.extract(*now)) next = std::move(kept.mapped());
  }
  home_ = std::move(next);
}

std::optional<HomePresentation> HomeSlots::apply_signal(const std::string& game, const LaunchSignal& signal,
                                                        Instant now) {
  if (home_.game() == game) {
    home_ = HomePresentation::on_launch_signal(std::move(home_), signal, now);
    return std::nullopt;
  }
  auto kept = background_.find(game);
  if (kept == background_.end()) return std::nullopt;
  kept->second = HomePresentation::on_launch_signal(std::move(kept->second), signal, now);
  if (kept->second.running()) return std::nullopt;
  auto ended = std::move(kept->second);
  background_.erase(kept);
  return ended;
}

HomePage::HomePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("home-page"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  scroll_ = new PageScroll;
  scroll_->setObjectName(QStringLiteral("home-scroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The shell paints the page background; the scroll area and its content stay see-through. No
  // style sheet says so: it would put the whole page under the style-sheet style.
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  layout->addWidget(scroll_);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  carousel_ = new hero::hero_carousel::HeroCarousel;
  overlay_ = new home::render::Overlay;
  band_ = new Band(carousel_, overlay_);
  column->addWidget(band_);

  QVBoxLayout* wallpaper_inner = nullptr;
  wallpaper_column_ = centred_column("home-wallpaper-column", {side, wallpaper_top, side, 32}, &wallpaper_inner);
  column->addWidget(wallpaper_column_);
  wallpaper_column_->hide();

  QVBoxLayout* body_inner = nullptr;
  body_column_ = centred_column("home-body", {side, 4, side, 96}, &body_inner);
  column->addWidget(body_column_);
  column->addStretch(1);
  scroll_->setWidget(content);
  content->setAutoFillBackground(false);  // setWidget turned it on
}

void HomePage::show_home(const HomePresentation& home, const home::launching::ViewInputs& inputs,
                         const home::presentation::HomeLinks& links, bool wallpaper, QWidget* sections) {
  carousel_->set_mode(hero_mode(home));
  overlay_->show_presentation(home, inputs);

  if (wallpaper != wallpaper_) {
    wallpaper_ = wallpaper;
    auto* inner = wallpaper_column_->findChild<QWidget*>()->layout();
    if (wallpaper_) {
      inner->addWidget(overlay_);
    } else {
      inner->removeWidget(overlay_);
      overlay_->setParent(band_);
    }
    overlay_->show();
  }
  band_->setVisible(!wallpaper_);
  wallpaper_column_->setVisible(wallpaper_);

  // Without a game the body shows only texts and keys. While the state, the look and the
  // language stay, it stays too: the lists and settings answer one after another as the window
  // opens, each with a redraw.
  const kit::Body tokens = kit::body();
  std::optional<BodyKey> key;
  if (home.subject() == nullptr) {
    key = BodyKey{
        .state = home.index(), .tokens = tokens, .theme = kit::context().component, .texts = i18n::generation()};
  }
  if (key && key == body_key_) {
    delete sections;
    place();
    return;
  }
  body_key_ = std::move(key);
  auto* inner = body_column_->findChild<QWidget*>()->layout();
  if (body_ != nullptr) {
    inner->removeWidget(body_);
    body_->hide();  // deleted later: until then it must not show under the new body
    body_->deleteLater();
  }
  body_ = home::render::body(home, inputs.handler, links, {.text = tokens.ink, .secondary = tokens.muted}, sections);
  if (body_ != nullptr) {
    inner->addWidget(body_);
    // A layout shows a widget added to a shown parent only from the event queue, after the next
    // frame: the window's first frame would have no body.
    body_->show();
  }
  place();
}

void HomePage::place() {
  // The scroll area fills the page and never scrolls sideways: its viewport is the page's height.
  band_->setFixedHeight(band_height(height()));
  static_cast<Band*>(band_)->place();
}

void HomePage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

}  // namespace tervane_ui::shell::home_page
