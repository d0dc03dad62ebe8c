/*
 * Runs the ways out of a dialog and builds the text pieces that reading dialogs are made of.
 * Opening hands the panel to the window's overlay root and puts an event filter on that root,
 * because clicks beside the panel reach the root and not the panel. Escape, backdrop and close key
 * all end in `dismiss`, which lets a binding panel stand, while `close` ends either kind through
 * the root.
 */
#include "tervane_ui/kit/modal_panel.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

class Marker final : public QWidget {
 public:
  explicit Marker(Color colour) : colour_(colour) { setFixedSize(4, 4); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), qcolor(colour_)); }

 private:
  Color colour_;
};

}  // namespace

ModalPanel::ModalPanel(std::string_view id, std::string_view title, int width, Leave leave)
    : DialogPanel(id, title, width), leave_(leave) {
  setFocusPolicy(Qt::StrongFocus);
  if (dismissible()) add_close(std::string(id) + "-close", [this] { dismiss(); });
}

// Passes the panel to the root for good. Without a root `open_on` has already deleted this object,
// so the failing path returns before it touches a member, and the caller must drop its pointer on
// false.
bool ModalPanel::open_in(QWidget* window) {
  OverlayRoot* root = OverlayRoot::open_on(window, this);
  if (root == nullptr) return false;
  root_ = root;
  root->installEventFilter(this);
  return true;
}

OverlayRoot* ModalPanel::root() const { return root_.data(); }

void ModalPanel::close() {
  if (root_) {
    // The root deletes the panel later, not at once, so the filter goes first; otherwise the
    // closing panel would still be handed the root's events.
    root_->removeEventFilter(this);
    root_->close_dialog(this);
  }
}

void ModalPanel::dismiss() {
  if (dismissible()) close();
}

// Measures at the current `width()`, so the answer fits the text only once the panel has its
// width.
QSize ModalPanel::sizeHint() const {
  QSize hint = DialogPanel::sizeHint();
  if (layout() != nullptr && layout()->hasHeightForWidth()) hint.setHeight(layout()->totalHeightForWidth(width()));
  return hint;
}

void ModalPanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // a binding panel swallows it too, so nothing beneath reacts
    dismiss();
    return;
  }
  DialogPanel::keyPressEvent(event);
}

bool ModalPanel::eventFilter(QObject* watched, QEvent* event) {
  // Covered panels keep their filters on the same root. Checking for the front dialog makes one
  // click or Escape close one panel and not the whole stack.
  if (root_ && watched == root_.data() && root_->dialog() == this) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The panel is a child of the root, so its geometry and the event's position share
      // coordinates. A press inside the panel that went unaccepted up to the root is let through
      // here. One outside is swallowed even when a binding panel ignores `dismiss`.
      if (!geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        dismiss();
        return true;
      }
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      dismiss();
      return true;
    }
  }
  return DialogPanel::eventFilter(watched, event);
}

QLabel* markdown(std::string_view id, std::string_view text, const Body& colors) {
  auto* label = new QLabel;
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::MarkdownText);
  label->setText(qs(text));
  label->setWordWrap(true);
  label->setFont(ui_font(rem(0.875f)));
  label->setStyleSheet(colour_rule(colors.ink));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this off, the label emits `linkActivated` instead of opening the address itself, which
  // the connection below relies on.
  label->setOpenExternalLinks(false);
  QObject::connect(label, &QLabel::linkActivated, label,
                   [](const QString& address) { open_address(address.toStdString()); });
  return label;
}

QLabel* plain_text(std::string_view id, std::string_view text, const Body& colors) {
  auto* label = new QLabel(qs(text));
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setFont(ui_font(rem(0.875f)));
  label->setStyleSheet(colour_rule(colors.muted));
  return label;
}

QWidget* marked_point(QWidget* text, const Body& colors) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(rem(0.75f)));
  auto* marker_column = new QVBoxLayout;
  // Level with the middle of the first line; the Markdown view keeps its document's 4 px margin.
  const int first_line = text->fontMetrics().height();
  // Centres the 4 px marker on the first line: at a font height of 18 the top margin is 4 + 9 - 2
  // = 11, so the marker's middle lies at 13, as does the line's.
  marker_column->setContentsMargins(0, std::max(0, 4 + first_line / 2 - 2), 0, 0);
  marker_column->addWidget(new Marker(colors.muted));
  marker_column->addStretch(1);
  layout->addLayout(marker_column);
  layout->addWidget(text, 1);
  return row;
}

FittingScroll::FittingScroll(QWidget* content, int width, QWidget* parent) : QScrollArea(parent), width_(width) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The viewport is filled with the panel's own surface: a see-through one would show the
  // window beneath the overlay.
  const Body b = body();
  const Color surface = context().component.colors.panel_surface.a > 0
                            ? context().component.colors.panel_surface
                            : theme::spec::over(b.panel, Body::of(b.tone).page);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, qcolor(surface));
  colours.setColor(QPalette::Base, qcolor(surface));
  setPalette(colours);
  setWidget(content);
  viewport()->setAutoFillBackground(true);
  content->setAutoFillBackground(false);
}

QSize FittingScroll::sizeHint() const {
  QWidget* content = widget();
  if (content == nullptr) return QScrollArea::sizeHint();
  // Wrapped text is measured at `width_`, not at the scroller's present width, so the hint is
  // right even before the first layout.
  const int height = content->hasHeightForWidth() ? content->heightForWidth(width_) : content->sizeHint().height();
  return {width_, height};
}

// A small minimum lets the overlay shrink the scroller below its content's height, which is when
// scrolling starts.
QSize FittingScroll::minimumSizeHint() const { return {0, 48}; }

}  // namespace tervane_ui::kit
