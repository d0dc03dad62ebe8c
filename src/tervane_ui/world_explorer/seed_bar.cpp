/*
 * Builds the row of seed, version and saved-world fields and keeps it showing the view's seed
 * form. Input handlers write nothing to the widgets: they call the seed functions, which change
 * the form or the view, and the changed signal then runs sync, which copies the form back into the
 * widgets. sync writes only what differs, so typing and open lists are not disturbed.
 */
#include "tervane_ui/world_explorer/seed_bar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/seed.hpp"

namespace tervane_ui::world_explorer {

namespace seed_bar_detail {

// Rounds to whole pixels, as Qt layouts take integers: at 16 pixels to the rem, 0.25 gives 4.
int px(float rem_value) { return static_cast<int>(std::lround(kit::rem(rem_value))); }

// As tall as the selects beside it.
constexpr int field_height = 34;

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
  // Controls arrive without a parent; from here on the box owns them and deletes them with itself.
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

  // Created without a parent, which field_column supplies below.
  seed_ = new QLineEdit;
  seed_->setObjectName("map-seed-input");
  seed_->setFont(kit::ui_font(kit::rem(0.875F)));
  seed_->setFixedHeight(seed_bar_detail::field_height);
  auto* seed_box = seed_bar_detail::field_column("map-seed", seed_, fields);
  seed_box->setMinimumWidth(128);
  row->addWidget(seed_box, 1);

  std::vector<std::string> versions(seed_versions.begin(), seed_versions.end());
  // Starts at the last of the 38 versions, index 37, which is also the default version, so a fresh
  // form needs no second apply.
  version_ = new kit::SearchSelect({.id = "map-version-select",
                                    .items = std::move(versions),
                                    .selected = seed_versions.size() - 1,
                                    .placeholder = i18n::said("map-search-versions"),
                                    .confirm = [this](std::size_t index) {
                                      // The items were copied from seed_versions in order, so the
                                      // index fits both; one outside the list is ignored.
                                      if (index < seed_versions.size())
                                        choose_version(view_, std::string(seed_versions[index]));
                                    },
                                    .width = 128,
                                    .prompt = i18n::said("map-version")});
  auto* version_box = seed_bar_detail::field_column("map-version", version_, fields);
  version_box->setFixedWidth(128);
  row->addWidget(version_box, 0);

  // Starts empty and without a choice; sync fills in the worlds once the form has them.
  world_ = new kit::SearchSelect({.id = "map-world-select",
                                  .items = {},
                                  .selected = kit::no_choice,
                                  .placeholder = i18n::said("map-search-worlds"),
                                  .confirm = [this](std::size_t index) {
                                    // The index refers to form.choices, whose order sync used for
                                    // the labels. It is checked against the form as it is now,
                                    // which may have changed since the list was drawn.
                                    if (!view_.seed_form || index >= view_.seed_form->choices.size()) return;
                                    choose_world(view_, view_.seed_form->choices[index].world);
                                  },
                                  .width = 160,
                                  .prompt = i18n::said("map-choose-world"),
                                  .stretch = true});
  world_box_ = seed_bar_detail::field_column("map-world", world_, fields);
  world_box_->setMinimumWidth(160);
  row->addWidget(world_box_, 1);
  column->addWidget(fields);

  // The text is fixed here; sync only shows or hides the label.
  error_ = new QLabel(qs(i18n::said("map-seed-save-failed")), this);
  error_->setObjectName("map-seed-error");
  error_->setTextFormat(Qt::PlainText);
  error_->setFont(kit::ui_font(kit::rem(0.75F)));
  error_->setStyleSheet(kit::colour_rule(kit::body().danger_text));
  column->addWidget(error_);

  // textEdited reports the user's typing but not setText, so a seed written by sync never counts
  // as an edit.
  connect(seed_, &QLineEdit::textEdited, this, [this](const QString& text) {
    seed_text_changed(view_, text.toStdString());
    emit view_.changed();
  });
  connect(seed_, &QLineEdit::returnPressed, this, [this] { apply_seed(view_); });
  // Fires on Enter too, where the apply above already cleared the edited mark.
  connect(seed_, &QLineEdit::editingFinished, this, [this] {
    // After Enter the field still has focus and nothing more is done here; only a real loss of
    // focus goes on to apply.
    if (!seed_->hasFocus()) seed_focus_left(view_);
  });
  connect(&view_, &MapView::changed, this, &SeedBar::sync);
  // Fills the fields at once instead of waiting for the view's first change.
  sync();
}

// Runs on every change of the view, so nothing in here may emit changed, or it would call itself
// without end.
void SeedBar::sync() {
  ensure_form(view_);
  if (!view_.seed_form) return;
  const auto& form = *view_.seed_form;
  seed_->setPlaceholderText(qs(i18n::said("map-seed-placeholder")));
  // setText moves the cursor to the end and clears the undo history, so the field is left alone
  // while it already matches, as it does after each typed character.
  if (seed_->text().toStdString() != form.seed_text) {
    const QSignalBlocker quiet(seed_);
    seed_->setText(qs(form.seed_text));
  }
  // Applied again only when something it shows changed: applying redraws an open list.
  const auto version = std::ranges::find(seed_versions, std::string_view(form.version));
  // Turns the version into its list index: "1.20.6" gives 22, and a version not in the list falls
  // back to the last entry.
  const std::size_t version_at =
      version == seed_versions.end() ? seed_versions.size() - 1 : static_cast<std::size_t>(version - seed_versions.begin());
  if (version_->selected() != version_at) {
    // Starting from a copy of the current spec keeps the confirm callback and the sizes; only the
    // selection is replaced.
    auto spec = version_->spec();
    spec.selected = version_at;
    version_->apply(std::move(spec));
  }
  std::vector<std::string> labels;
  labels.reserve(form.choices.size());
  // Names are the user's own: the select draws them as plain text.
  for (const auto& choice : form.choices) labels.push_back(choice.label);
  // Looks for the world itself and not its label, so two worlds with the same name are told apart.
  // No chosen world, or one missing from the list, leaves the select without a choice.
  const auto chosen = form.chosen_world
                          ? std::ranges::find_if(form.choices, [&](const auto& c) { return c.world == *form.chosen_world; })
                          : form.choices.end();
  const std::size_t world_at =
      chosen == form.choices.end() ? kit::no_choice : static_cast<std::size_t>(chosen - form.choices.begin());
  if (world_->spec().items != labels || world_->selected() != world_at) {
    auto spec = world_->spec();
    spec.items = std::move(labels);
    spec.selected = world_at;
    world_->apply(std::move(spec));
  }
  // With no saved worlds the whole column goes, caption included, and the seed field takes the
  // room.
  world_box_->setVisible(!form.choices.empty());
  error_->setVisible(form.seed_error.has_value());
}

}  // namespace tervane_ui::world_explorer
