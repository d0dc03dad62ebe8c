/*
 * Builds the widgets of the offline skin form once, then redraws them from a `SkinForm` that holds
 * the real state. A key press or typed text changes the form first, and `refresh` then derives
 * visibility, enabled state, the failure row and the Save key from it. The text fields are the
 * exception: they are filled at construction, and after that text flows only from field to form.
 * Save goes out through the form's submit callback, and the page must answer through `saved`
 * before the inputs open again.
 */
#include "tervane_ui/skin_dialog/skin_dialog.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::skin_dialog {
namespace {

// Indexed by the numeric value of `SkinKind`, so the order must match the enum: `refresh` casts
// index 2 to `SkinKind::LittleSkin` and labels it with entry 2, "account-skin-kind-littleskin".
constexpr std::array<std::string_view, 4> kind_labels{"account-skin-kind-default", "account-skin-kind-local",
                                                      "account-skin-kind-littleskin", "account-skin-kind-site"};

QLabel* caption(std::string_view text) {
  return kit::text_label(text, kit::ui_font(kit::rem(0.875f), 500), kit::body().ink);
}

QLabel* note(std::string_view text) {
  QLabel* label = kit::text_label(text, kit::ui_font(kit::rem(0.8125f)), kit::body().muted);
  label->setWordWrap(true);
  return label;
}

// The text goes in through the constructor, before anyone connects to `textChanged`, so filling in
// a stored value does not count as an edit.
QLineEdit* input(std::string_view id, std::string_view text, std::string_view placeholder) {
  auto* field = new QLineEdit(qs(text));
  field->setObjectName(qs(id));
  field->setPlaceholderText(qs(placeholder));
  field->setFont(kit::ui_font(kit::rem(0.875f)));
  return field;
}

// The layout must stay a `QVBoxLayout`, because callers get it back from `layout()` with an
// unchecked `static_cast`. The box has no parent until the caller adds it to a layout.
QWidget* column(int spacing) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return box;
}

}  // namespace

// `panels` is kept as a reference and must outlive the dialog. The widgets are only laid out here;
// whatever depends on the form's state is left to the closing `refresh`.
SkinDialog::SkinDialog(SkinForm::Submit submit, const std::string& key, const std::optional<SkinChoice>& current,
                       std::string little_skin_home, platform::FilePanels& panels, QWidget* parent)
    : QWidget(parent),
      form_(std::move(submit), key, current),
      little_skin_home_(std::move(little_skin_home)),
      panels_(panels) {
  setObjectName(QStringLiteral("skin-dialog"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(static_cast<int>(kit::rem(1.0f)));

  options_ = column(0);
  option_column_ = static_cast<QVBoxLayout*>(options_->layout());
  stack->addWidget(options_);

  default_body_ = column(0);
  default_body_->layout()->addWidget(note(i18n::text("account-skin-default-help")));
  stack->addWidget(default_body_);

  const int gap = static_cast<int>(kit::rem(0.75f));
  QPointer<SkinDialog> self(this);
  local_body_ = column(gap);
  auto* local = static_cast<QVBoxLayout*>(local_body_->layout());
  auto* model_part = new QVBoxLayout;
  model_part->setSpacing(6);
  model_part->addWidget(caption(i18n::text("account-skin-model-label")));
  model_ = new controls::Segments;
  model_part->addWidget(model_, 0, Qt::AlignLeft);
  local->addLayout(model_part);
  // Builds one caption, field and Browse row. `browse` is a reference to the member pointer, so
  // the row fills in `skin_browse_` or `cape_browse_` itself, and `set` picks the form setter,
  // which lets both pictures share this code.
  auto picture_row = [&](std::string_view label, QLineEdit* field, key::KeyButton*& browse, std::string_view id,
                         void (SkinForm::*set)(std::string_view)) {
    auto* part = new QVBoxLayout;
    part->setSpacing(6);
    part->addWidget(caption(label));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(field, 1);
    // The panel may answer after the field has gone, so the answer looks at a weak pointer first.
    QPointer<QLineEdit> target(field);
    browse = new key::KeyButton(kit::ghost(std::string(id), i18n::text("account-skin-browse"),
                                           kit::pick_path_into(panels_, i18n::text("account-skin-pick-picture"), false,
                                                               QPointer<QWidget>(field), [target](const std::filesystem::path& chosen) {
                                                                 // Setting the text emits `textChanged`, so a picked
                                                                 // path reaches the form through the same handler as
                                                                 // a typed one.
                                                                 if (target) target->setText(qs(chosen.string()));
                                                               })));
    row->addWidget(browse);
    part->addLayout(row);
    local->addLayout(part);
    // The form is changed before `refresh`, which reads it. `refresh` does not write to the field,
    // so there is no signal loop and the cursor stays where the user is typing.
    connect(field, &QLineEdit::textChanged, this, [self, set](const QString& text) {
      if (!self) return;
      (self->form_.*set)(text.toStdString());
      self->refresh();
    });
  };
  skin_input_ = input("skin-input", form_.skin(), i18n::text("account-skin-skin-placeholder"));
  cape_input_ = input("cape-input", form_.cape(), i18n::text("account-skin-cape-placeholder"));
  picture_row(i18n::text("account-skin-skin-label"), skin_input_, skin_browse_, "skin-browse", &SkinForm::set_skin);
  picture_row(i18n::text("account-skin-cape-label"), cape_input_, cape_browse_, "cape-browse", &SkinForm::set_cape);
  stack->addWidget(local_body_);

  little_skin_body_ = column(gap);
  little_skin_body_->layout()->addWidget(note(i18n::text("account-littleskin-hint")));
  // The handler owns a copy of the address and so does not depend on the dialog.
  auto* open = new key::KeyButton(kit::ghost("skin-open-littleskin", i18n::text("account-open-littleskin"),
                                             [home = little_skin_home_] { kit::open_address(home); }));
  static_cast<QVBoxLayout*>(little_skin_body_->layout())->addWidget(open, 0, Qt::AlignLeft);
  stack->addWidget(little_skin_body_);

  site_body_ = column(6);
  site_body_->layout()->addWidget(caption(i18n::text("account-skin-api-label")));
  address_input_ = input("skin-api-input", form_.address(), i18n::text("account-skin-api-placeholder"));
  site_body_->layout()->addWidget(address_input_);
  site_body_->layout()->addWidget(note(i18n::text("account-skin-api-help")));
  connect(address_input_, &QLineEdit::textChanged, this, [self](const QString& text) {
    if (!self) return;
    self->form_.set_address(text.toStdString());
    self->refresh();
  });
  stack->addWidget(site_body_);

  agent_note_ = note(i18n::text("account-skin-agent-note"));
  stack->addWidget(agent_note_);

  failure_row_ = new QWidget;
  auto* failure_line = new QHBoxLayout(failure_row_);
  failure_line->setContentsMargins(0, 0, 0, 0);
  failure_text_ = kit::text_label({}, kit::ui_font(kit::rem(0.8125f)), kit::body().danger_text);
  failure_text_->setWordWrap(true);
  failure_line->addWidget(failure_text_, 1);
  technical_ = new key::KeyButton;
  failure_line->addWidget(technical_, 0, Qt::AlignTop);
  stack->addWidget(failure_row_);

  save_ = new key::KeyButton;
  stack->addWidget(save_, 0, Qt::AlignLeft);
  // Has to come last: `refresh` uses nearly every widget pointer set above, and the model
  // segments, the Save key and the options get their content only there.
  refresh();
}

// A refused submit changes nothing in the form, so only a sent one needs a redraw, which shows
// Save as busy and locks the inputs.
void SkinDialog::submit() {
  if (form_.submit()) refresh();
}

void SkinDialog::saved(std::optional<live::AccountFailure> failure) {
  form_.saved(std::move(failure));
  refresh();
}

// During a save the form ignores the new kind, and the redraw then shows the old one as lit.
void SkinDialog::choose_kind(SkinKind kind) {
  form_.choose_kind(kind);
  refresh();
}

void SkinDialog::choose_model(SkinModel model) {
  form_.choose_model(model);
  refresh();
}

// Brings the widgets in line with the form and can be called at any time after construction. The
// options are rebuilt on each call, while the other widgets are updated in place.
void SkinDialog::refresh() {
  QPointer<SkinDialog> self(this);
  const bool saving = form_.saving();
  while (QLayoutItem* item = option_column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (std::size_t i = 0; i < kind_labels.size(); ++i) {
    const auto kind = static_cast<SkinKind>(i);
    auto* option = new kit::LedOption("skin-kind-" + std::to_string(i), std::string(i18n::text(kind_labels[i])),
                                      form_.kind() == kind, [self, kind] {
                                        if (self) self->choose_kind(kind);
                                      });
    option_column_->addWidget(option);
  }

  // The four tests exclude each other, so one body shows at a time. Hidden fields keep their text,
  // ready for when their kind is chosen again.
  const SkinKind kind = form_.kind();
  default_body_->setVisible(kind == SkinKind::Default);
  local_body_->setVisible(kind == SkinKind::Local);
  little_skin_body_->setVisible(kind == SkinKind::LittleSkin);
  site_body_->setVisible(kind == SkinKind::Site);
  agent_note_->setVisible(kind != SkinKind::Default);

  // Segment 0 is Wide and segment 1 is Slim. The handler maps the index back the same way, so the
  // label order and both conditions must change together.
  model_->apply(controls::SegmentsSpec{
      .id = "skin-model",
      .labels = {std::string(i18n::text("account-skin-model-classic")),
                 std::string(i18n::text("account-skin-model-slim"))},
      .selected = form_.model() == SkinModel::Slim ? 1u : 0u,
      .handler =
          [self](std::size_t index) {
            if (self) self->choose_model(index == 1 ? SkinModel::Slim : SkinModel::Wide);
          },
      .wrap = false,
  });
  // The form's text setters do not check for a running save, so disabling the fields is what stops
  // typing. The options and segments stay enabled because the form itself refuses those changes.
  for (QLineEdit* field : {skin_input_, cape_input_, address_input_}) field->setEnabled(!saving);
  // Copies the current spec and changes only its disabled state, which keeps the id, label and
  // picker.
  skin_browse_->apply(key::KeySpec(skin_browse_->spec()).disabled(saving));
  cape_browse_->apply(key::KeySpec(cape_browse_->spec()).disabled(saving));

  const auto& failure = form_.failure();
  failure_row_->setVisible(failure.has_value());
  if (failure) {
    failure_text_->setText(qs(failure->message));
    technical_->apply(kit::technical("skin-technical", failure->technical, this));
  }

  // `!chosen` means the form is incomplete, not that the choice is empty: the Default kind gives a
  // present result holding `nullopt`, and Save stays enabled. Local with two blank paths gives
  // "account-skin-choose-picture", which disables Save and becomes its tooltip.
  const auto chosen = form_.choice();
  auto save = key::KeySpec("skin-inline-save")
                  .label(i18n::text("account-skin-save"))
                  .kind(key::KeyFace::Orange)
                  .disabled(saving || !chosen)
                  .busy(saving)
                  .on_click([self] {
                    if (self) self->submit();
                  });
  // The refusal's sentence tells why Save cannot be pressed.
  if (!chosen) save = std::move(save).tooltip(i18n::text(chosen.error()));
  save_->apply(std::move(save));
}

}  // namespace tervane_ui::skin_dialog
