// The home page's pieces: the overlay in the hero area (one of the four views, entering over
// 700 ms when the state changes), the body under it (loading text, first-use guide or the
// attention list) and the text styles every home view uses.
//
//   overlay->show_presentation(home, inputs);     // replays the entrance only on a new state
//   auto* body = render::body(home, handler, links, colours);
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tervane_ui/home/launching.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/theme/spec.hpp"

class QLabel;
class QGraphicsOpacityEffect;

namespace tervane_ui::home::render {

using theme::spec::Color;

float rem_px(float rem);
// The eyebrow's accent for a game's scene: accents [0, 2, 3, 1] of the hero carousel.
Color accent_of(std::uint8_t scene);

QWidget* eyebrow(std::string_view text, Color accent, Color colour);
QLabel* headline(std::string_view text, Color colour);
QLabel* caption(std::string_view text, Color colour);
QLabel* body_label(std::string_view text, Color colour);

inline constexpr int entrance_ms = 700;

// The overlay of the hero area. Keeps its view while the state stays (a launch's progress and
// the playing caption update in place) and replays the entrance when the state changes.
class Overlay final : public QWidget {
 public:
  explicit Overlay(QWidget* parent = nullptr);

  void show_presentation(const presentation::HomePresentation& home, const launching::ViewInputs& inputs);
  // 0 continue, 1 launching, 2 playing, 3 recovery; none without a view.
  std::optional<int> entrance_key() const { return key_; }
  // How far the entrance has played, 0 to 1, and how often it started.
  float entrance() const { return static_cast<float>(elapsed_) / float{entrance_ms}; }
  std::uint64_t entrances() const { return entrances_; }
  QWidget* view() const { return view_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void enter();
  void step();

  runtime::Timers* timers_ = nullptr;
  QWidget* view_ = nullptr;
  QGraphicsOpacityEffect* fade_ = nullptr;
  std::optional<int> key_;
  presentation::HomePresentation shown_{presentation::Idle{}};
  std::int64_t elapsed_ = entrance_ms;  // of the entrance
  std::uint64_t entrances_ = 0;
  std::uint64_t run_ = 0;  // a newer entrance ends the older one's ticks
};

struct BodyColours {
  Color text;
  Color secondary;
};

// Loading: "Getting ready"; Idle: empty; NoGame: the first-use guide (never the sections); a
// game: the attention list when there is one, then the sections when given. Null when the
// state draws no body. The body takes `sections` over, or deletes it when it does not show it.
QWidget* body(const presentation::HomePresentation& home, const presentation::IntentHandler& handler,
              const presentation::HomeLinks& links, BodyColours colours, QWidget* sections = nullptr);
QWidget* first_use(const presentation::IntentHandler& handler, BodyColours colours);
// Null without rows and without a running check.
QWidget* attention(const presentation::HomeLinks& links, BodyColours colours);

}  // namespace tervane_ui::home::render
