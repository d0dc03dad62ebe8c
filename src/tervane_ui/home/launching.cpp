/*
 * Builds the views for continuing, launching and playing a game. A launch session is reduced by
 * small functions to a phase, a number of filled segments, a counter and four marks, which
 * LaunchingView::apply writes into its labels and its SegmentBar. The bar and the panel animate
 * through timer callbacks that schedule their own successor and stop when nothing is left to move.
 * With reduced motion they start no timers and draw a still state. PlayingView has no timer and
 * depends on refresh calls.
 */
#include "tervane_ui/home/launching.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "tervane_ui/home/buttons.hpp"
#include "tervane_ui/home/render.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_ui::home::launching {
namespace {

using namespace std::chrono_literals;
using tervane_core::launching::LaunchState;
using theme::spec::Body;
using theme::spec::Tone;

// Animation time moves by this fixed step per callback and not by measured time, so a late timer
// slows an animation and does not make it jump.
constexpr std::int64_t frame_ms = 16;
constexpr std::int64_t fill_ms = 280;
constexpr std::int64_t blink_ms = 700;
constexpr std::int64_t morph_ms = 280;
constexpr int segment_width = 14;
constexpr int segment_height = 10;
constexpr int segment_gap = 3;
constexpr float panel_narrow = 116;
constexpr float panel_wide = 531;

// Both tables are indexed by the number of the LaunchPhase, so their order must follow that enum.
constexpr std::array<std::string_view, 4> label_ids = {"home-phase-verifying", "home-phase-libraries",
                                                       "home-phase-assets", "home-phase-starting"};
constexpr std::array<std::string_view, 4> headline_ids = {
    "home-phase-verifying-headline", "home-phase-libraries-headline", "home-phase-assets-headline",
    "home-phase-starting-headline"};

// The bar's colours stay the dark set's in both tones: it sits on the dark panel.
Color filled_colour() { return Body::of(Tone::Dark).orange; }
Color track_colour() { return Body::of(Tone::Dark).led_off; }

// Passes the length because a string_view need not end in a null.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Reports the pointer entering and leaving the continue key's area.
class HoverArea final : public QWidget {
 public:
  HoverArea(std::function<void(bool)> hover, QWidget* parent = nullptr) : QWidget(parent), hover_(std::move(hover)) {
    setObjectName(QStringLiteral("home-continue-hover"));
  }

 protected:
  void enterEvent(QEnterEvent*) override {
    if (hover_) hover_(true);
  }
  void leaveEvent(QEvent*) override {
    if (hover_) hover_(false);
  }

 private:
  std::function<void(bool)> hover_;
};

}  // namespace

LaunchPhase current_phase(const LaunchSession& session) {
  if (const auto* phase = std::get_if<LaunchState::Phase>(&session.state.value)) return phase->phase;
  // A failed launch keeps showing the phase it failed in, which the session holds; the remaining
  // states fall through to Starting.
  if (std::holds_alternative<LaunchState::Failed>(session.state.value)) return session.failed_phase;
  return LaunchPhase::Starting;
}

int filled_segments(std::uint32_t progress) {
  // Capping first keeps an overshooting value at segment_count, and multiplying in 64 bits before
  // dividing keeps the fraction without overflow. The division rounds down, so the last segment
  // fills at full progress and not before.
  return static_cast<int>(std::min<std::uint64_t>(progress, tervane_core::launching::full_progress) * segment_count /
                          tervane_core::launching::full_progress);
}

std::optional<std::string> counter(const LaunchSession& session) {
  if (!session.item) return std::nullopt;
  return std::to_string(session.item->first) + " / " + std::to_string(session.item->second);
}

std::array<PhaseMark, 4> phase_marks(LaunchPhase current) {
  std::array<PhaseMark, 4> marks{};
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto at = static_cast<std::size_t>(current);
    // Compares positions, so the phases must be numbered in the order they run: with current at 2
    // the marks are Done, Done, Current, Later.
    marks[i] = i < at ? PhaseMark::Done : i == at ? PhaseMark::Current : PhaseMark::Later;
  }
  return marks;
}

std::string phase_label(LaunchPhase phase) { return std::string(i18n::text(label_ids[static_cast<std::size_t>(phase)])); }

std::string phase_headline(LaunchPhase phase) {
  return std::string(i18n::text(headline_ids[static_cast<std::size_t>(phase)]));
}

std::int64_t playing_minutes(Instant started, Instant now) {
  // A start later than now counts as 0, and part minutes are dropped: 119 s gives 1.
  return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now - started).count()) / 60;
}

std::string playing_caption(Instant started, Instant now) {
  return i18n::current_loader().format("home-playing-caption", {{"minutes", playing_minutes(started, now)}});
}

// Starts the clock at once, since the first segment blinks before anything is filled. The timers
// are kept by pointer and must outlive the bar's use of them.
SegmentBar::SegmentBar(runtime::Timers& timers, QWidget* parent) : QWidget(parent), timers_(&timers) {
  setObjectName(QStringLiteral("home-launch-bar"));
  setFixedSize(sizeHint());
  tick();
}

QSize SegmentBar::sizeHint() const {
  return {segment_count * segment_width + (segment_count - 1) * segment_gap, segment_height};
}

void SegmentBar::set_filled(int filled) {
  filled = std::clamp(filled, 0, segment_count);
  if (filled == filled_) return;
  // Stamps the newly filled segments with the present clock, so going from 3 to 5 fades in
  // segments 3 and 4 together and leaves the earlier ones alone. A falling count stamps nothing.
  for (int i = filled_; i < filled; ++i) filled_at_[static_cast<std::size_t>(i)] = clock_;
  filled_ = filled;
  update();
  tick();
}

// Lit during the first 350 ms of each 700 ms; a full bar has no next segment.
bool SegmentBar::next_lit() const { return filled_ < segment_count && clock_ % blink_ms < blink_ms / 2; }

void SegmentBar::tick() {
  // With every segment filled and every fill played, the clock has nothing left to move.
  const bool fading =
      filled_ > 0 && clock_ - *std::max_element(filled_at_.begin(), filled_at_.begin() + filled_) < fill_ms;
  // ticking_ allows one pending callback at a time; a second chain, begun by set_filled, would
  // make the clock run twice as fast.
  if (ticking_ || platform::motion_reduced() || (filled_ >= segment_count && !fading)) return;
  ticking_ = true;
  // The bar can be deleted while a callback is pending; the QPointer then reads null and the
  // callback does nothing.
  QPointer<SegmentBar> self(this);
  timers_->after(std::chrono::milliseconds(frame_ms), [self] {
    if (!self) return;
    // Must be cleared before tick(), which would otherwise return at once and end the animation.
    self->ticking_ = false;
    self->clock_ += frame_ms;
    self->update();
    self->tick();
  });
}

void SegmentBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool still = platform::motion_reduced();
  const QColor filled = kit::qcolor(filled_colour());
  for (int i = 0; i < segment_count; ++i) {
    const QRectF box(i * (segment_width + segment_gap), 0, segment_width, segment_height);
    QColor colour = kit::qcolor(track_colour());
    if (i < filled_) {
      // With reduced motion the clock stands still, so the fade computed from it would stay at its
      // white start; x is set to its end value.
      const float x = still ? 1.0f
                            : kit::ease_out_quint(std::min(1.0f, static_cast<float>(clock_ - filled_at_[i]) /
                                                                     static_cast<float>(fill_ms)));
      // The filled colour laid over white.
      colour = QColor::fromRgbF(1 + (filled.redF() - 1) * x, 1 + (filled.greenF() - 1) * x,
                                1 + (filled.blueF() - 1) * x);
    } else if (i == filled_ && (still || next_lit())) {
      colour = kit::qcolor(filled_colour(), 0.5f);
    }
    p.fillRect(box, colour);
  }
}

QWidget* continue_view(const presentation::Continue& shown, const ViewInputs& inputs) {
  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("home-continue-view"));
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(
      render::eyebrow(i18n::text("home-continue-eyebrow"), render::accent_of(shown.subject.scene), inputs.text));
  column->addWidget(render::headline(shown.subject.name, inputs.text));
  column->addWidget(render::caption(shown.subject.meta, inputs.text));
  auto* area = new HoverArea(inputs.hover);
  auto* row = new QHBoxLayout(area);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(buttons::base_button("home-continue", i18n::text("home-continue"),
                                      presentation::HomeIntent::Continue, inputs.handler, key::KeyFace::Orange));
  column->addSpacing(8);
  // Left alignment keeps the area no wider than its key, so the empty space beside it does not
  // count as hovering.
  column->addWidget(area, 0, Qt::AlignLeft);
  return view;
}

LaunchingView::LaunchingView(const presentation::Launching& shown, const ViewInputs& inputs)
    : timers_(inputs.timers ? inputs.timers : &runtime::default_timers()), text_(inputs.text) {
  setObjectName(QStringLiteral("home-launching-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(render::eyebrow(i18n::current_loader().format("home-entering", {{"title", shown.subject.name}}),
                                    render::accent_of(shown.subject.scene), inputs.text));
  headline_ = render::headline("", inputs.text);
  column->addWidget(headline_);

  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("home-launch-panel"));
  panel_->setFixedHeight(40);
  panel_->setAttribute(Qt::WA_StyledBackground);
  auto* strip = new QHBoxLayout(panel_);
  strip->setContentsMargins(12, 0, 12, 0);
  strip->setSpacing(12);
  bar_ = new SegmentBar(*timers_);
  strip->addWidget(bar_);
  counter_ = new QLabel;
  counter_->setObjectName(QStringLiteral("home-launch-counter"));
  counter_->setFont(kit::mono_font(render::rem_px(0.75f)));
  counter_->setStyleSheet(QStringLiteral("color: %1;").arg(kit::qcolor(Body::of(Tone::Dark).muted).name()));
  strip->addWidget(counter_);
  strip->addStretch(1);
  column->addSpacing(10);
  column->addWidget(panel_, 0, Qt::AlignLeft);

  auto* phases = new QHBoxLayout;
  phases->setSpacing(16);
  // Taken by reference so that the new labels land in phases_, where apply finds them by phase
  // number.
  for (auto& label : phases_) {
    label = new QLabel;
    phases->addWidget(label);
  }
  phases->addStretch(1);
  column->addSpacing(6);
  column->addLayout(phases);
  column->addSpacing(8);
  column->addWidget(buttons::base_button("home-cancel-launch", i18n::text("common-cancel"),
                                         presentation::HomeIntent::CancelLaunch, inputs.handler),
                    0, Qt::AlignLeft);
  // Writes into the headline, bar, counter and phase labels, so it must come after they are all
  // made.
  apply(shown.session);
  morph_ = platform::motion_reduced() ? 1.0f : 0.0f;
  grow();
}

// Sets one frame of the widening and schedules the next. Steps of 16 / 280 take 18 callbacks to
// reach 1, where the min in the callback stops an overshoot.
void LaunchingView::grow() {
  const float x = kit::ease_out_quint(morph_);
  panel_->setFixedWidth(static_cast<int>(panel_narrow + (panel_wide - panel_narrow) * x));
  const Body dark = Body::of(Tone::Dark);
  // The alpha is scaled below from 0 to 1 into 0.4 to 1, so the panel is visible from its first
  // frame.
  const QColor fill = kit::qcolor(dark.panel, std::min(x, 1.0f));
  panel_->setStyleSheet(QStringLiteral("#home-launch-panel { background: rgba(%1,%2,%3,%4); border-radius: 6px; }")
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alphaF() * 0.6 + 0.4));
  if (morph_ >= 1.0f) return;
  QPointer<LaunchingView> self(this);
  timers_->after(std::chrono::milliseconds(frame_ms), [self] {
    if (!self) return;
    self->morph_ = std::min(1.0f, self->morph_ + static_cast<float>(frame_ms) / static_cast<float>(morph_ms));
    self->grow();
  });
}

// Rewrites the whole display from the session, so it can be called for each change. The bar
// compares with its own count and animates just the difference.
void LaunchingView::apply(const LaunchSession& session) {
  const LaunchPhase phase = current_phase(session);
  headline_->setText(q(phase_headline(phase)));
  bar_->set_filled(filled_segments(session.progress));
  const auto count = counter(session);
  counter_->setText(count ? q(*count) : QString());
  counter_->setVisible(count.has_value());
  const auto marks = phase_marks(phase);
  for (std::size_t i = 0; i < phases_.size(); ++i) {
    const auto label = phase_label(static_cast<LaunchPhase>(i));
    const bool done = marks[i] == PhaseMark::Done;
    phases_[i]->setText(q(done ? "\u2713 " + label : label));
    phases_[i]->setFont(kit::ui_font(render::rem_px(0.75f), marks[i] == PhaseMark::Current ? 600 : 400));
    const float alpha = marks[i] == PhaseMark::Current ? 1.0f : done ? 0.62f : 0.36f;
    phases_[i]->setStyleSheet(QStringLiteral("color: %1;").arg(kit::qcolor(text_, alpha).name(QColor::HexArgb)));
  }
}

std::array<std::string, 4> LaunchingView::phase_texts() const {
  std::array<std::string, 4> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = phases_[i]->text().toStdString();
  return texts;
}

std::optional<std::string> LaunchingView::counter_text() const {
  // isHidden reports the flag set by apply; isVisible would be false for a view not yet on screen,
  // even with a counter set.
  if (counter_->isHidden()) return std::nullopt;
  return counter_->text().toStdString();
}

// Keeps the start time so that refresh needs nothing but the present time; the caption stays at
// its old minute until refresh is called again.
PlayingView::PlayingView(const presentation::Playing& shown, const ViewInputs& inputs) : started_(shown.started) {
  setObjectName(QStringLiteral("home-playing-view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(
      render::eyebrow(i18n::text("home-playing-eyebrow"), render::accent_of(shown.subject.scene), inputs.text));
  column->addWidget(render::headline(shown.subject.name, inputs.text));
  caption_ = render::caption("", inputs.text);
  column->addWidget(caption_);
  column->addSpacing(8);
  column->addWidget(buttons::base_button("home-stop-game", i18n::text("home-stop-game"),
                                         presentation::HomeIntent::StopGame, inputs.handler),
                    0, Qt::AlignLeft);
  refresh(inputs.now);
}

void PlayingView::refresh(Instant now) { caption_->setText(q(playing_caption(started_, now))); }

std::string PlayingView::caption() const { return caption_->text().toStdString(); }

}  // namespace tervane_ui::home::launching
