#include "tervane_ui/model_view/modal.hpp"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/model_view/render.hpp"
#include "tervane_ui/model_view/viewport.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::model_view::modal {

namespace {

std::atomic<std::uint64_t> next_model_id{1};

}  // namespace

int dialog_width(int window_width) { return std::clamp(window_width - 48, 280, 1120); }

ModelDialog::ModelDialog(std::unique_ptr<viewer::Viewer> viewer, QWidget* over)
    : QDialog(over != nullptr ? over->window() : nullptr), viewer_(std::move(viewer)), over_(over) {
  setObjectName("model-dialog");
  setWindowModality(Qt::WindowModal);
  setWindowTitle(qs(i18n::text("model-title")));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  title_ = new QLabel(qs(i18n::text("model-title")));
  title_->setObjectName("model-title");
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(kit::ui_font(kit::rem(1), 600));
  column->addWidget(title_);
  display_ = new ViewerDisplay(*viewer_);
  column->addWidget(display_);
  // A dialog grown for a notice keeps its height; the room left goes below.
  column->addStretch(1);
  if (over_) over_->window()->installEventFilter(this);
  // The technical details of a failure or a notice open over the dialog itself.
  new kit::OverlayRoot(this);
  fit();
}

ModelDialog::~ModelDialog() {
  // The display goes before the viewer it shows.
  delete display_;
  display_ = nullptr;
}

void ModelDialog::fit() {
  const QWidget* window = over_ ? over_->window() : nullptr;
  const QSize size = window != nullptr ? window->size() : QSize(1000, 700);
  setFixedWidth(dialog_width(size.width()));
  display_->set_window_height(size.height());
  title_->setStyleSheet(kit::colour_rule(kit::body().ink));
}

void ModelDialog::accept() {}

void ModelDialog::reject() {
  if (viewer_->captured()) {
    viewer_->release_input();
    emit viewer_->redraw();
    return;
  }
  QDialog::reject();
}

void ModelDialog::close_now() {
  viewer_->release_input();
  QDialog::reject();
}

void ModelDialog::keyPressEvent(QKeyEvent* event) {
  // Enter the viewer left alone (orbit mode) must not reach a default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ModelDialog::paintEvent(QPaintEvent* /*event*/) {
  // An opaque `panel`: the panel laid over the tone's own page colour.
  const kit::Body body = kit::body();
  QPainter p(this);
  p.fillRect(rect(), kit::qcolor(theme::spec::over(body.panel, theme::spec::Body::of(body.tone).page)));
}

void ModelDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Keys reach the viewer as soon as the dialog shows.
  display_->viewport()->setFocus(Qt::OtherFocusReason);
}

bool ModelDialog::eventFilter(QObject* watched, QEvent* event) {
  if (over_ && watched == over_->window() && event->type() == QEvent::Resize) fit();
  return QDialog::eventFilter(watched, event);
}

ModelView::ModelView(Options options, QObject* parent)
    : QObject(parent), id_(next_model_id.fetch_add(1)), options_(std::move(options)) {}

ModelView::~ModelView() {
  // The dialog closes with its element; the viewer and its thread go with the dialog.
  if (ModelDialog* dialog = dialog_.data()) {
    disconnect(dialog, nullptr, this, nullptr);
    dialog->close_now();
    delete dialog;
  }
}

QWidget* ModelView::draw(QWidget* parent) {
  QPointer<ModelView> self(this);
  auto* key = new key::KeyButton(key::KeySpec("model-open", id_).label(i18n::text("model-open")), parent);
  QPointer<key::KeyButton> at(key);
  key->apply(key::KeySpec("model-open", id_).label(i18n::text("model-open")).on_click([self, at] {
    if (self && at) self->open(at->window());
  }));
  return key;
}

void ModelView::open(QWidget* window) {
  if (viewer_ && dialog_ && dialog_->isVisible()) return;  // already open: never a second dialog
  viewer_.clear();
  if (dialog_) dialog_->deleteLater();
  dialog_.clear();

  viewer::Viewer::Options made;
  made.source = options_.source;
  made.inline_ = false;
  made.start_worker = options_.start_worker;
  made.timers = options_.timers;
  auto fresh = std::make_unique<viewer::Viewer>(std::move(made));
  viewer_ = fresh.get();
  auto* dialog = new ModelDialog(std::move(fresh), window);
  dialog_ = dialog;
  connect(dialog, &QDialog::finished, this, [this, dialog] {
    if (dialog_ == dialog) closed();
    dialog->deleteLater();
  });
  dialog->open();
  emit changed();
}

void ModelView::closed() {
  // Whatever held the mouse lets go; the viewer ends with the dialog.
  if (viewer_) viewer_->release_input();
  viewer_.clear();
  dialog_.clear();
  emit changed();
}

void ModelView::assets(PreviewResult result) {
  if (viewer_) viewer_->assets(std::move(result));
}

bool ModelView::answer(std::uint64_t viewer, PreviewResult result) {
  if (!viewer_ || viewer_->id() != viewer) return false;
  viewer_->assets(std::move(result));
  return true;
}

std::optional<std::uint64_t> ModelView::viewer_id() const {
  if (!viewer_) return std::nullopt;
  return viewer_->id();
}

}  // namespace tervane_ui::model_view::modal
