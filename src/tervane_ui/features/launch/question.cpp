/*
 * Shows a question as a dialog panel on the window's overlay root, with a cancel key on the left
 * and the answer keys on the right. Cancel, Escape and a press outside the panel all end in
 * `Panel::dismiss`, which runs no answer. An answer key closes the panel first and then runs its
 * function.
 */
#include "tervane_ui/features/launch/question.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::launch::question {
namespace {

// The alpha comes first and is kept: opaque red gives `color: #ffff0000`.
QString colour_css(kit::Color color) { return QStringLiteral("color: ") + kit::qcolor(color).name(QColor::HexArgb); }

class Panel final : public QWidget {
 public:
  explicit Panel(kit::OverlayRoot* root) : root_(root) {
    setFocusPolicy(Qt::StrongFocus);
    // The backdrop's clicks and the root's keys dismiss the question.
    root->installEventFilter(this);
  }

  // Closes the dialog only while it is still this panel, so a late call cannot close another one
  // that has taken its place.
  void dismiss() {
    if (root_ && root_->dialog() == this) root_->close_dialog();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body b = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::qcolor(b.hairline), 1));
    // The theme's own panel colour is used when its alpha is above 0; otherwise the body's panel
    // colour is laid over the page colour of the same tone.
    p.setBrush(kit::qcolor(kit::context().component.colors.panel_surface.a > 0
                               ? kit::context().component.colors.panel_surface
                               : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
    // The half-pixel inset puts the 1 px line on whole pixels: at a width of 400 the path runs
    // from 0.5 to 399.5, and the line is not cut at the edge.
    p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      event->accept();
      dismiss();
      return;
    }
    QWidget::keyPressEvent(event);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == root_) {
      if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // `geometry()` is in the parent's coordinates and the press in the root's, so the test
        // holds while the panel is a direct child of the root. Returning true keeps the press from
        // the root.
        if (!geometry().contains(press->position().toPoint())) {
          dismiss();
          return true;
        }
      } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        dismiss();
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  QPointer<kit::OverlayRoot> root_;
};

}  // namespace

// Returns null, with nothing built, when there is no window or it has no overlay root.
QWidget* open(QWidget* window, const Question& question) {
  kit::OverlayRoot* root = window != nullptr ? kit::OverlayRoot::of(window) : nullptr;
  if (root == nullptr) return nullptr;
  auto* panel = new Panel(root);
  panel->setObjectName(qs(question.id));
  panel->setFixedWidth(width_px);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);

  auto* title = new QLabel(qs(question.title));
  title->setObjectName(QStringLiteral("question-title"));
  title->setTextFormat(Qt::PlainText);  // a game's name shows as written
  title->setWordWrap(true);
  title->setFont(kit::ui_font(kit::rem(1.0f), 600));
  title->setStyleSheet(colour_css(kit::body().ink));
  column->addWidget(title);

  auto* body = new QLabel(qs(question.body));
  body->setObjectName(QStringLiteral("question-body"));
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setFont(kit::ui_font(kit::rem(0.875f)));
  body->setStyleSheet(colour_css(kit::body().muted));
  column->addWidget(body);

  auto* footer = new QHBoxLayout;
  // The margins of two neighbouring keys add to the gap, so both are taken off: with a gap of 8
  // and margins of 2 the spacing is 4.
  footer->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  QPointer<Panel> weak(panel);
  footer->addWidget(new key::KeyButton(
      key::KeySpec(question.cancel_id).label(i18n::text("common-cancel")).kind(key::KeyFace::White).on_click([weak] {
        if (weak) weak->dismiss();
      })));
  footer->addStretch(1);
  for (const auto& answer : question.keys) {
    auto run = std::make_shared<std::function<void()>>(answer.answer);
    footer->addWidget(
        new key::KeyButton(key::KeySpec(answer.id).label(answer.label).kind(answer.face).on_click([weak, run] {
          if (!weak) return;
          auto answered = *run;  // closing deletes the panel later; the answer is kept here
          // The question closes before the answer runs, so an answer can open another dialog on
          // the same root.
          weak->dismiss();
          if (answered) answered();
        })));
  }
  // The keys become children of the panel here, when their row joins its layout.
  column->addLayout(footer);
  root->open_dialog(panel);
  return panel;
}

}  // namespace tervane_ui::features::launch::question
