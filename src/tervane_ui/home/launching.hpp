// The home overlay's three views of a game: continue, launching (the four phases and a
// 24-segment bar) and playing, with the figures they show.
//
//   filled_segments(5000)              // 12
//   counter(session)                   // "3 / 20"
#pragma once

#include <QWidget>

class QLabel;
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/theme/spec.hpp"

namespace tervane_ui::runtime {
class Timers;
}

namespace tervane_ui::home::launching {

using presentation::Instant;
using presentation::LaunchPhase;
using presentation::LaunchSession;
using theme::spec::Color;

inline constexpr int segment_count = 24;

// The phase the view shows: the running one, the failed one, else starting.
LaunchPhase current_phase(const LaunchSession& session);
// floor(min(progress / 10,000, 1) × 24).
int filled_segments(std::uint32_t progress);
// "done / total" when the session counts items.
std::optional<std::string> counter(const LaunchSession& session);
enum class PhaseMark : std::uint8_t { Done, Current, Later };
std::array<PhaseMark, 4> phase_marks(LaunchPhase current);
// The label of a phase ("home-phase-assets") in the current language.
std::string phase_label(LaunchPhase phase);
std::string phase_headline(LaunchPhase phase);
// Whole minutes since the start, never negative.
std::int64_t playing_minutes(Instant started, Instant now);
// The caption of the playing view: "Just started", "Playing for 1 minute", ...
std::string playing_caption(Instant started, Instant now);

// The 24 segments: filled ones fade in from white over 280 ms, the next one blinks every
// 700 ms. One painted widget on one animation clock; reduced motion shows the end at once.
class SegmentBar final : public QWidget {
 public:
  explicit SegmentBar(runtime::Timers& timers, QWidget* parent = nullptr);

  void set_filled(int filled);
  int filled() const { return filled_; }
  // Milliseconds the clock has run; the blink's phase and the fills' progress come from it.
  std::int64_t clock() const { return clock_; }
  // Whether the next segment shows its lit half now.
  bool next_lit() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tick();

  runtime::Timers* timers_;
  int filled_ = 0;
  std::array<std::int64_t, segment_count> filled_at_{};
  std::int64_t clock_ = 0;
  bool ticking_ = false;
};

struct ViewInputs {
  presentation::IntentHandler handler;
  std::function<void(bool)> hover;  // the continue area; absent over a wallpaper
  Color text;
  runtime::Timers* timers = nullptr;
  Instant now{};
};

QWidget* continue_view(const presentation::Continue& shown, const ViewInputs& inputs);

// Eyebrow "Entering · name", the phase's headline, the progress panel (it widens from 116 to
// 531 px over 280 ms when it first appears), the phase row and the cancel key. Kept while the
// launch runs and handed each new session.
class LaunchingView final : public QWidget {
 public:
  LaunchingView(const presentation::Launching& shown, const ViewInputs& inputs);
  void apply(const LaunchSession& session);

  SegmentBar& bar() const { return *bar_; }
  // The phase row's texts, in phase order ("✓ Checking", ...).
  std::array<std::string, 4> phase_texts() const;
  std::optional<std::string> counter_text() const;
  float morph() const { return morph_; }

 private:
  void grow();

  runtime::Timers* timers_;
  QLabel* headline_ = nullptr;
  QWidget* panel_ = nullptr;
  SegmentBar* bar_ = nullptr;
  QLabel* counter_ = nullptr;
  std::array<QLabel*, 4> phases_{};
  Color text_;
  float morph_ = 0;
};

class PlayingView final : public QWidget {
 public:
  PlayingView(const presentation::Playing& shown, const ViewInputs& inputs);
  // Words the caption again for this moment (the shell's 20 s tick).
  void refresh(Instant now);
  std::string caption() const;

 private:
  Instant started_;
  QLabel* caption_ = nullptr;
};

}  // namespace tervane_ui::home::launching
