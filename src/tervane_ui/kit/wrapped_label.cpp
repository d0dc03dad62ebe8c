/*
 * Answers a layout's height question from the last few answers where it can, and otherwise asks
 * QLabel and remembers the result.
 */
#include "tervane_ui/kit/wrapped_label.hpp"

#include <utility>

namespace tervane_ui::kit {

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

// Taken afresh for each question, so a changed text or font simply stops matching and no answer
// needs to be dropped by hand.
WrappedLabel::Measure WrappedLabel::measure(int width) const {
  return {.width = width,
          .text = text(),
          .font = font(),
          .margins = contentsMargins(),
          .margin = margin(),
          .indent = indent(),
          .frame = frameWidth(),
          .alignment = alignment(),
          .format = textFormat(),
          .wrap = wordWrap()};
}

int WrappedLabel::heightForWidth(int width) const {
  Measure asked = measure(width);
  for (const auto& answer : answers_) {
    if (answer && answer->measure == asked) return answer->height;
  }
  const int height = QLabel::heightForWidth(width);
  // Slots are filled in turn: with four, the fifth different question overwrites the first.
  answers_[next_] = Answer{.measure = std::move(asked), .height = height};
  next_ = (next_ + 1) % answers_.size();
  return height;
}

}  // namespace tervane_ui::kit
