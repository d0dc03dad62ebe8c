#include "tervane_ui/world_explorer/seed_bar.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/seed.hpp"

namespace tervane_ui::world_explorer {

namespace seed_bar_detail {

int px(float rem_value) { return static_cast<int>(std::lround(kit::rem(rem_value))); }

// A caption over its control.
QWidget* field_column(const char* label_id, QWidget* control, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.25F));
  auto* label = new QLabel(qs(i18n::said(label_id)), box);
  label->setTextFormat(Qt::PlainText);
  label->setFont(kit::ui_font(kit::rem(0.75F)));
  label->setStyleSheet(kit::colour_rule(kit::body().muted));
  column->addWidget(label);
  control->setParent(box);
  column->addWidget(control);
  return box;
}

}  // namespace seed_bar_detail

SeedBar::SeedBar(MapView& view, QWidget* parent) : QWidget(parent), view_(view) {
  using seed_bar_detail::px;
  setObjectName("map-seed-bar");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(0.25F));
  auto* fields = new QWidget(this);
  auto* row = new QHBoxLayout(fields);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(px(0.75F));
  row->setAlignment(Qt::AlignBottom);

  seed_ = new QLineEdit;
  seed_->setObjectName("map-seed-input");
  seed_->setFont(kit::ui_font(kit::rem(0.875F)));
  auto* seed_box = seed_bar_detail::field_column("map-seed", seed_, fields);
  seed_box->setMinimumWidth(128);
  row->addWidget(seed_box, 1);

  version_ = new QComboBox;
  version_->setObjectName("map-version-select");
  version_->setFont(kit::ui_font(kit::rem(0.875F)));
  for (const auto version : seed_versions) version_->addItem(qs(std::string(version)));
  auto* version_box = seed_bar_detail::field_column("map-version", version_, fields);
  version_box->setFixedWidth(128);
  row->addWidget(version_box, 0);

  world_ = new QComboBox;
  world_->setObjectName("map-world-select");
  world_->setFont(kit::ui_font(kit::rem(0.875F)));
  world_->setPlaceholderText(qs(i18n::said("map-choose-world")));
  world_box_ = seed_bar_detail::field_column("map-world", world_, fields);
  world_box_->setMinimumWidth(160);
  row->addWidget(world_box_, 1);
  column->addWidget(fields);

  error_ = new QLabel(qs(i18n::said("map-seed-save-failed")), this);
  error_->setObjectName("map-seed-error");
  error_->setTextFormat(Qt::PlainText);
  error_->setFont(kit::ui_font(kit::rem(0.75F)));
  error_->setStyleSheet(kit::colour_rule(kit::body().danger_text));
  column->addWidget(error_);

  connect(seed_, &QLineEdit::textEdited, this, [this](const QString& text) {
    seed_text_changed(view_, text.toStdString());
    emit view_.changed();
  });
  connect(seed_, &QLineEdit::returnPressed, this, [this] { apply_seed(view_); });
  // Fires on Enter too, where the apply above already cleared the edited mark.
  connect(seed_, &QLineEdit::editingFinished, this, [this] {
    if (!seed_->hasFocus()) seed_focus_left(view_);
  });
  connect(version_, &QComboBox::activated, this,
          [this](int index) { choose_version(view_, version_->itemText(index).toStdString()); });
  connect(world_, &QComboBox::activated, this, [this](int index) {
    if (!view_.seed_form || index < 0 || static_cast<std::size_t>(index) >= view_.seed_form->choices.size()) return;
    const auto world = view_.seed_form->choices[static_cast<std::size_t>(index)].world;
    choose_world(view_, world);
  });
  connect(&view_, &MapView::changed, this, &SeedBar::sync);
  sync();
}

void SeedBar::sync() {
  ensure_form(view_);
  if (!view_.seed_form) return;
  const auto& form = *view_.seed_form;
  seed_->setPlaceholderText(qs(i18n::said("map-seed-placeholder")));
  if (seed_->text().toStdString() != form.seed_text) {
    const QSignalBlocker quiet(seed_);
    seed_->setText(qs(form.seed_text));
  }
  {
    const QSignalBlocker quiet(version_);
    version_->setCurrentText(qs(form.version));
  }
  {
    const QSignalBlocker quiet(world_);
    bool same = world_->count() == static_cast<int>(form.choices.size());
    for (int i = 0; same && i < world_->count(); ++i) {
      same = world_->itemText(i).toStdString() == form.choices[static_cast<std::size_t>(i)].label;
    }
    if (!same) {
      world_->clear();
      // Names are the user's own: plain text.
      for (const auto& choice : form.choices) world_->addItem(qs(choice.label));
    }
    const auto chosen = form.chosen_world ? std::ranges::find_if(form.choices,
                                                                 [&](const auto& c) { return c.world == *form.chosen_world; })
                                          : form.choices.end();
    world_->setCurrentIndex(chosen == form.choices.end() ? -1 : static_cast<int>(chosen - form.choices.begin()));
  }
  world_box_->setVisible(!form.choices.empty());
  error_->setVisible(form.seed_error.has_value());
}

}  // namespace tervane_ui::world_explorer
