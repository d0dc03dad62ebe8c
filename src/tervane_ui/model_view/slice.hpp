// The slice controls of the studio's viewer: an axis select ("No slice", "X axis", "Y axis",
// "Z axis") and a layer box that takes whole numbers, steps with its arrows or the Up and Down
// keys, and moves the cut as the user types. The viewer owns the slice; the controls only ask it
// to change and follow what it holds on every redraw:
//
//   slice::SliceControls controls(viewer, plate);      // made once, after the first paint
//   plate_layout->addWidget(controls.axis_select());
//   controls.sync();                                   // after a change the box must show
//
// A number being typed stays as typed until Enter, leaving the box or a step; then the box shows
// the layer in force (99 on a span of −3..12 reads 12). UI thread only.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QValidator>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace tervane_ui::model_view::viewer {
class Viewer;
}

namespace tervane_ui::model_view::slice {

// "No slice", then the three axes, in the current language.
std::vector<std::string> slice_choices();
// Rows 1 to 3 are the axes X, Y and Z; every other row is no slice.
std::uint8_t axis_of_row(int row);
// The row of an axis byte: off is row 0.
int row_of_axis(std::uint8_t axis);

// What the layer box lets the user type: nothing, a lone "-", or a whole number in i32 with an
// optional sign ("+" alone is refused).
bool layer_text_accepted(std::string_view text);
// The layer a text names, white space around it ignored; none for "", "-" and anything else.
std::optional<std::int32_t> layer_of(std::string_view text);

class LayerValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// The layer box: a line edit with step arrows at its right; Up and Down step too.
class LayerBox final : public QLineEdit {
  Q_OBJECT

 public:
  explicit LayerBox(QWidget* parent = nullptr);

 signals:
  void stepped(int delta);
  // Enter, or the box lost the keyboard focus.
  void settled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF arrows() const;
};

class SliceControls final : public QObject {
  Q_OBJECT

 public:
  // The widgets are made as children of `parent`, with the viewer's slice shown.
  SliceControls(viewer::Viewer& viewer, QWidget* parent);
  ~SliceControls() override;
  SliceControls(const SliceControls&) = delete;
  SliceControls& operator=(const SliceControls&) = delete;

  QComboBox* axis_select() const { return axis_select_; }
  LayerBox* layer_input() const { return layer_input_; }

  // Brings the select and the box in line with the viewer: new choice texts after a language
  // switch (the row kept), the row of the axis in force, and the layer unless one is being typed.
  void sync();

 private:
  void chosen(int row);
  void typed(const QString& text);
  void settle();

  QPointer<viewer::Viewer> viewer_;
  QPointer<QComboBox> axis_select_;
  QPointer<LayerBox> layer_input_;
  std::uint32_t generation_ = 0;
  // Rewrite the box on the next sync even while it has the keyboard focus.
  bool resync_ = false;
};

}  // namespace tervane_ui::model_view::slice
