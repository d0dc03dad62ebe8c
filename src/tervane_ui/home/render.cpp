/*
 * Builds the widgets of the home page from a HomePresentation and plays the overlay's entrance.
 * Overlay::show_presentation compares the new state and game with what it shows, then updates the
 * view in place, leaves it alone or replaces it; a changed key starts enter(), and step() re-arms
 * itself through the timers until the entrance is over. The body functions keep no state: they
 * return a new widget without a parent, or null, and the caller has to place it. Labels made here
 * share text_label, which fixes their format, font and colour.
 */
#include "tervane_ui/home/render.hpp"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <memory>

#include "tervane_ui/hero/carousel.hpp"
#include "tervane_ui/home/buttons.hpp"
#include "tervane_ui/home/recovery.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/kit/wrapped_label.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_ui::home::render {
namespace {

using namespace presentation;
constexpr std::int64_t frame_ms = 16;

// A string_view need not end in a null byte, so the length is passed along.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The label has no parent until a layout or the caller takes it. A null id leaves the object name
// unset.
QLabel* text_label(std::string_view text, float size, int weight, QColor colour, const char* id = nullptr) {
  auto* label = new kit::WrappedLabel(q(text));
  label->setTextFormat(Qt::PlainText);  // game names, world names and sign-in errors come from outside
  if (id != nullptr) label->setObjectName(QString::fromLatin1(id));
  label->setFont(kit::ui_font(size, weight));
  // The colour through the palette, not a style sheet: the style-sheet style would polish and
  // draw every label of the page.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// The view's key in the entrance table, none for the states without an overlay.
std::optional<int> key_of(const HomePresentation& home) {
  // The cases are positions in the state variant and must match its order: 3 to 6 have to be
  // Continue, Launching, Playing and Failed. Show_presentation casts the view by its state on the
  // strength of this key, so reordering the variant means changing this table too.
  switch (home.index()) {
    case 3: return 0;
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    default: return std::nullopt;
  }
}

// Has to yield a view for the same states that key_of gives a key, since the overlay uses the two
// together.
QWidget* view_of(const HomePresentation& home, const launching::ViewInputs& inputs) {
  if (const auto* shown = std::get_if<Continue>(&home.state)) return launching::continue_view(*shown, inputs);
  if (const auto* shown = std::get_if<Launching>(&home.state)) return new launching::LaunchingView(*shown, inputs);
  if (const auto* shown = std::get_if<Playing>(&home.state)) return new launching::PlayingView(*shown, inputs);
  if (const auto* shown = std::get_if<Failed>(&home.state)) {
    return new recovery::RecoveryView(*shown, inputs.handler, inputs.text);
  }
  return nullptr;
}

}  // namespace

float rem_px(float rem) { return kit::rem(rem); }

Color accent_of(std::uint8_t scene) {
  static constexpr std::array<std::uint8_t, 4> accents = {0, 2, 3, 1};
  // The remainder keeps the index inside the table for any scene: scene 5 gives 5 % 4 = 1, which
  // picks accent 2.
  return hero::hero_carousel::accent(accents[scene % 4]);
}

QWidget* eyebrow(std::string_view text, Color accent, Color colour) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("home-eyebrow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  auto* square = new QWidget;
  square->setFixedSize(8, 8);
  // QColor::name() writes "#rrggbb", so the accent's alpha is not carried into the square.
  square->setStyleSheet(QStringLiteral("background: %1;").arg(kit::qcolor(accent).name()));
  layout->addWidget(square);
  // One line: a wrapped label asks only for a guessed width, and the short column it sits in
  // broke the eyebrow after a word or two.
  QLabel* label = text_label(text, rem_px(0.75f), 600, kit::qcolor(colour, 0.78f));
  label->setWordWrap(false);
  // An explicit minimum above zero replaces the label's own minimum, which for one unwrapped line
  // is the full text width. The row can then shrink in a narrow column.
  label->setMinimumWidth(1);
  layout->addWidget(label);
  layout->addStretch(1);
  return row;
}

QLabel* headline(std::string_view text, Color colour) {
  auto* label = text_label(text, rem_px(1.875f), 600, kit::qcolor(colour), "home-headline");
  label->setMinimumHeight(38);
  return label;
}

QLabel* caption(std::string_view text, Color colour) {
  return text_label(text, rem_px(0.875f), 400, kit::qcolor(colour, 0.74f), "home-caption");
}

QLabel* body_label(std::string_view text, Color colour) {
  return text_label(text, rem_px(0.75f), 600, kit::qcolor(colour));
}

Overlay::Overlay(QWidget* parent) : QWidget(parent), timers_(&runtime::default_timers()) {
  setObjectName(QStringLiteral("home-overlay"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAttribute(Qt::WA_TranslucentBackground);
}

void Overlay::show_presentation(const HomePresentation& home, const launching::ViewInputs& inputs) {
  // The timers given last are kept for later ticks; null leaves the earlier ones in place.
  if (inputs.timers != nullptr) timers_ = inputs.timers;
  const auto key = key_of(home);
  // The view must exist as well: states without an overlay share the empty key, and there is
  // nothing to update for them.
  const bool same_state = key == key_ && view_ != nullptr;
  // A running launch and a game being played keep their view: the morph and the fills play once.
  if (same_state && home.game() == shown_.game()) {
    if (const auto* shown = std::get_if<Launching>(&home.state)) {
      // The cast holds because an equal key means view_ was built for the same state.
      static_cast<launching::LaunchingView*>(view_)->apply(shown->session);
      shown_ = home;
      return;
    }
    if (std::holds_alternative<Playing>(home.state)) {
      // Only the time is passed on, so the view is not rebuilt for a new caption.
      static_cast<launching::PlayingView*>(view_)->refresh(inputs.now);
      shown_ = home;
      return;
    }
  }
  // Reached by Continue and Failed, which have no update in place: an equal presentation keeps the
  // view, any difference rebuilds it. New inputs alone do not cause a rebuild.
  if (same_state && home == shown_) return;
  if (view_ != nullptr) {
    layout()->removeWidget(view_);
    view_->hide();  // deleted later: until then it must not show under the new view
    view_->deleteLater();
    view_ = nullptr;
  }
  shown_ = home;
  view_ = view_of(home, inputs);
  if (view_ != nullptr) {
    layout()->addWidget(view_);
    view_->show();  // now, so the band measures the overlay with its view
  }
  // Compares the state, not the game: going from one game's Continue to another's swaps the view
  // without a new entrance. Losing the view stores the empty key, so its return counts as a change
  // and plays again.
  if (key != key_) {
    key_ = key;
    if (key_) enter();
  }
}

void Overlay::enter() {
  ++entrances_;
  // Raised before the reduced-motion return too, so a tick still pending from an older entrance
  // finds a different number and stops.
  ++run_;
  if (platform::motion_reduced()) {
    // Jumps to the end state: entrance() reads 1, and no opacity or offset remains from an
    // entrance that was cut short.
    elapsed_ = entrance_ms;
    setGraphicsEffect(nullptr);
    fade_ = nullptr;
    layout()->setContentsMargins(0, 0, 0, 0);
    return;
  }
  elapsed_ = 0;
  // Installing an effect deletes the one before it, so fade_ must always be set together with
  // setGraphicsEffect.
  fade_ = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(fade_);
  // Draws the first frame at once, so the new view does not appear at full opacity before the
  // first tick.
  step();
}

void Overlay::step() {
  const float x = kit::ease_out_quint(entrance());
  if (fade_ != nullptr) fade_->setOpacity(x);
  // The view rises as it fades in: the top margin goes from 8 to 0 pixels, for example 2 when x is
  // 0.75.
  layout()->setContentsMargins(0, static_cast<int>(std::lround(8.0f * (1.0f - x))), 0, 0);
  if (elapsed_ >= entrance_ms) {
    // Deletes the effect, so the finished overlay is painted directly again; fade_ is cleared
    // because its object is gone.
    setGraphicsEffect(nullptr);
    fade_ = nullptr;
    return;
  }
  // The timer may fire after the overlay is destroyed; the QPointer is null by then.
  QPointer<Overlay> self(this);
  // The last frame is shorter, so the entrance ends exactly after 700 ms.
  const std::int64_t next = std::min<std::int64_t>(frame_ms, entrance_ms - elapsed_);
  // With 16 ms frames this makes 43 full steps, 688 ms, and a last one of 12 ms. The run number is
  // copied in to be compared when the tick arrives.
  timers_->after(std::chrono::milliseconds(next), [self, run = run_, next] {
    if (!self || self->run_ != run) return;
    // Adds the planned delay, not measured time, so the progress lands exactly on entrance_ms and
    // the end test in step() is met.
    self->elapsed_ += next;
    self->step();
  });
}

// The overlay draws nothing itself; its child views still paint.
void Overlay::paintEvent(QPaintEvent*) {}

QWidget* first_use(const IntentHandler& handler, BodyColours colours) {
  auto* guide = new QWidget;
  guide->setObjectName(QStringLiteral("home-first-use"));
  auto* row = new QHBoxLayout(guide);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(static_cast<int>(rem_px(1.5f)));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(static_cast<int>(rem_px(0.25f)));
  texts->addWidget(
      text_label(i18n::text("home-first-use-eyebrow"), rem_px(0.75f), 500, kit::qcolor(colours.secondary)));
  texts->addWidget(text_label(i18n::text("home-first-use-title"), rem_px(1.25f), 600, kit::qcolor(colours.text)));
  texts->addWidget(text_label(i18n::text("home-first-use-body"), rem_px(0.875f), 400, kit::qcolor(colours.secondary)));
  // The texts take the spare width, and the two buttons keep their own.
  row->addLayout(texts, 1);
  row->addWidget(buttons::base_button("home-import", i18n::text("home-import"), HomeIntent::Import, handler));
  row->addWidget(buttons::base_button("home-create", i18n::text("home-create"), HomeIntent::Create, handler,
                                      key::KeyFace::Orange));
  return guide;
}

QWidget* attention(const HomeLinks& links, BodyColours colours) {
  if (links.rows.empty() && !links.checking) return nullptr;
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(rem_px(0.5f)));
  column->addWidget(body_label(i18n::text("home-attention"), colours.secondary));
  if (links.checking) {
    column->addWidget(
        text_label(i18n::text("home-attention-checking"), rem_px(0.75f), 400, kit::qcolor(colours.secondary)));
  }
  for (std::size_t i = 0; i < links.rows.size(); ++i) {
    const AttentionRow& shown = links.rows[i];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("home-attention-%1").arg(i));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(
        text_label(shown.game_name + " \u00B7 " + shown.title, rem_px(0.875f), 600, kit::qcolor(colours.text)));
    // The count is unsigned while the text argument is signed, so it is capped at INT64_MAX before
    // the cast. With more at 0 the help stands alone.
    const std::string help =
        shown.more > 0 ? i18n::current_loader().format(
                             "home-attention-more",
                             {{"detail", shown.help},
                              {"more", static_cast<std::int64_t>(std::min<std::uint64_t>(shown.more, INT64_MAX))}})
                       : shown.help;
    words->addWidget(text_label(help, rem_px(0.75f), 400, kit::qcolor(colours.secondary)));
    line->addLayout(words, 1);
    // A row gets its key only when it has an action and the page supplied a callback to run it.
    if (shown.action && links.act) {
      auto act = links.act;
      auto* key = new key::KeyButton(
          key::KeySpec("home-attention-act")
              .label(shown.action->label)
              .size(key::KeySize::Small)
              .on_click([act, game = shown.game, action = shown.action->action] { act(game, action); }));
      line->addWidget(key);
    }
    column->addWidget(row);
  }
  return kit::entrance(list, "home-attention-section", links.generation);
}

QWidget* body(const HomePresentation& home, const IntentHandler& handler, const HomeLinks& links, BodyColours colours,
              QWidget* sections) {
  // Takes ownership first, so the returns below that do not show the sections delete them.
  std::unique_ptr<QWidget> owned(sections);
  if (std::holds_alternative<Loading>(home.state)) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = text_label(i18n::text("home-loading"), rem_px(0.875f), 400, kit::qcolor(colours.secondary));
    label->setObjectName(QStringLiteral("home-loading"));
    column->addWidget(label);
    return block;
  }
  if (std::holds_alternative<Idle>(home.state)) return nullptr;
  if (std::holds_alternative<NoGame>(home.state)) return first_use(handler, colours);
  QWidget* list = attention(links, colours);
  // No sections were given: the attention list is the whole body, and may itself be null.
  if (!owned) return list;
  auto* column_widget = new QWidget;
  column_widget->setObjectName(QStringLiteral("home-body-column"));
  auto* column = new QVBoxLayout(column_widget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(rem_px(1.5f)));
  if (list != nullptr) column->addWidget(list);
  // Ownership passes from the unique_ptr to the column's widget, which becomes the parent.
  column->addWidget(owned.release());
  return column_widget;
}

}  // namespace tervane_ui::home::render
