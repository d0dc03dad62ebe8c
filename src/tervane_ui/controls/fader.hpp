// `Fader`: the on/off switch, drawn as a short mixing-desk fader: a dark slot with a round cap
// at the left (off) or right (on), an indicator light lit while on, and optionally the label.
// It never flips itself: the handler knows the current state and sets the opposite.
//
//   fader->apply(FaderSpec("auto-update", on, text("common-auto"), [&] { toggle(); }).show_label());
//
// A click anywhere on its row, or Enter or Space when focused, toggles; disabled faders are
// drawn at half opacity and ignore everything. The label is always the accessible name.
#pragma once

#include <functional>
#include <string>

#include "tervane_ui/controls/focus.hpp"

namespace tervane_ui::controls {

struct FaderSpec {
  std::function<void()> handler;
  std::string label;
  std::string id;
  bool on = false;
  bool label_shown = false;
  bool is_disabled = false;

  FaderSpec() = default;
  FaderSpec(std::string id_, bool on_, std::string_view label_, std::function<void()> handler_)
      : handler(std::move(handler_)), label(label_), id(std::move(id_)), on(on_) {}
  FaderSpec&& show_label() && {
    label_shown = true;
    return std::move(*this);
  }
  FaderSpec&& disabled(bool v) && {
    is_disabled = v;
    return std::move(*this);
  }
};

class Fader : public Control {
 public:
  explicit Fader(FaderSpec spec = FaderSpec(), QWidget* parent = nullptr);
  void apply(FaderSpec spec);
  const FaderSpec& spec() const { return spec_; }
  QSize sizeHint() const override;

  // Within the fader's 40 × 18 body, relative to the box's left edge.
  static QRectF slot_rect() { return {2, 7, 36, 4}; }
  QRectF cap_rect() const { return {spec_.on ? 24.0 : 0.0, 1, 16, 16}; }

 protected:
  bool inert() const override { return spec_.is_disabled; }
  void activate() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  FaderSpec spec_;
};

}  // namespace tervane_ui::controls
