/*
 * Shows one failure as a message with a key that folds its technical text in and out. Both `show`
 * and the key's click only change the state (`shown_`, `open_`) and then call `apply`, which
 * derives every text and visibility from it.
 */
#include "tervane_ui/kit/failure_detail.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::kit {
namespace {

QLabel* plain_line(std::string_view id, float size, Color color) {
  auto* label = new QLabel;
  label->setObjectName(qs(id));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(ui_font(rem(size)));
  label->setStyleSheet(colour_rule(color));
  return label;
}

}  // namespace

FailureDetail::FailureDetail(const Names& names, QWidget* parent) : QWidget(parent), key_id_(names.key) {
  setObjectName(qs(names.row));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  text_ = plain_line(names.text, 0.8125f, body().danger_text);
  line->addWidget(text_, 1);
  key_ = new key::KeyButton;
  line->addWidget(key_, 0, Qt::AlignTop);
  column->addLayout(line);
  detail_ = plain_line(names.detail, 0.75f, body().muted);
  // Replaces the UI font that `plain_line` has just set.
  detail_->setFont(mono_font(rem(0.75f)));
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(detail_);
  setVisible(false);
  detail_->setVisible(false);
}

void FailureDetail::show(std::optional<Failure> failure) {
  // Compared before `shown_` is overwritten. Going to or from no failure also counts as a change,
  // so a failure that was hidden comes back closed.
  if (failure != shown_) open_ = false;
  shown_ = std::move(failure);
  apply();
}

void FailureDetail::apply() {
  setVisible(shown_.has_value());
  if (shown_) {
    text_->setText(qs(shown_->message));
    detail_->setText(qs(shown_->technical));
  }
  detail_->setVisible(shown_.has_value() && open_);
  // The key keeps this callback, so it holds a guarded pointer that turns null when the widget is
  // destroyed.
  QPointer<FailureDetail> self(this);
  key_->apply(ghost(key_id_, i18n::text("common-technical-details"), [self] {
    if (!self) return;
    self->open_ = !self->open_;
    self->apply();
  }));
}

}  // namespace tervane_ui::kit
