// A wrapping label whose height is worked out once for each width. Layouts ask a wrapping label
// for its height at one width several times in a pass and again in the next, and each answer
// lays its whole text out anew; the window's first frame asks dozens of times.
//
//   auto* line = new kit::WrappedLabel(text);   // word wrap is on
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace tervane_ui::kit {

class WrappedLabel : public QLabel {
 public:
  explicit WrappedLabel(const QString& text, QWidget* parent = nullptr);

  int heightForWidth(int width) const override;

 private:
  // Everything a label's height follows, beside the width.
  struct Measure {
    int width = 0;
    QString text;
    QFont font;
    QMargins margins;
    int margin = 0;
    int indent = 0;
    int frame = 0;
    Qt::Alignment alignment;
    Qt::TextFormat format = Qt::AutoText;
    bool wrap = false;
    bool operator==(const Measure&) const = default;
  };
  Measure measure(int width) const;

  struct Answer {
    Measure measure;
    int height = 0;
  };
  mutable std::array<std::optional<Answer>, 4> answers_;
  mutable std::size_t next_ = 0;
};

}  // namespace tervane_ui::kit
