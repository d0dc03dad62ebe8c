/*
 * Builds the body of the replace dialog and keeps it in step with the dialog's state. A choice
 * goes from a control's callback to the dialog, whose changed signal leads back to sync; the view
 * decides nothing itself. sync settles the targets first, then compares shapes, builds the rows
 * anew if they differ and finally updates them. Callbacks name a row by its lasting id, while
 * widget ids and parts_ go by position, so parts_ must stay in the order of the dialog's rows.
 */
#include "tervane_ui/schematic_studio/dialogs/replace/render.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <fmt/format.h>

#include "tervane_ui/controls/fader.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::schematic_studio::dialogs::replace {
namespace {

constexpr float block_select_width = 250;
constexpr float chip_select_width = 140;

// Shared by the source and target selects. With nothing chosen the selection is no_choice, and the
// caller adds the confirm callback. Each choice's name is dereferenced, so it must be set.
kit::SelectSpec block_spec(std::string id, const std::vector<BlockChoice>& choices, std::optional<std::size_t> chosen,
                           std::string_view prompt) {
  kit::SelectSpec spec;
  spec.id = std::move(id);
  spec.width = block_select_width;
  spec.placeholder = i18n::said("studio-blocks-placeholder");
  spec.prompt = std::string(prompt);
  spec.selected = chosen.value_or(kit::no_choice);
  spec.items.reserve(choices.size());
  spec.also.reserve(choices.size());
  for (const auto& choice : choices) {
    spec.items.push_back(*choice.name);
    // One entry is pushed for each item to keep the two lists parallel. A choice named "Stone"
    // with id "minecraft:stone" adds its id; one whose name is its id adds an empty string instead
    // of showing the same text twice.
    spec.also.push_back(*choice.name == choice.id ? std::string() : choice.id);
  }
  return spec;
}

QLabel* plain_label(const std::string& text, const QFont& font, theme::spec::Color colour) {
  auto* label = new QLabel(qs(text));
  // Plain text keeps QLabel from reading markup into a text that happens to look like it.
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setStyleSheet(kit::colour_rule(colour));
  return label;
}

// A property name that gives way with an ellipsis when the row is narrow.
class ElidedLabel final : public QLabel {
 public:
  ElidedLabel(const std::string& text, const QFont& font, theme::spec::Color colour) : full_(qs(text)) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    setStyleSheet(kit::colour_rule(colour));
    setMinimumWidth(24);
    setToolTip(QStringLiteral("<span>%1</span>").arg(full_.toHtmlEscaped()));
    setText(full_);
  }
  // QLabel's own hint grows with its text; a fixed width lets the row become narrower than the
  // property name.
  QSize minimumSizeHint() const override { return {24, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // Cut from full_ and not from the shown text, so the name grows back when the row widens.
    setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    QLabel::resizeEvent(event);
  }

 private:
  QString full_;
};

}  // namespace

// Makes the parts that last as long as the view. The rows, and the text and handler of the add
// key, come from the sync at the end, so a new view is complete before any signal arrives.
ReplaceView::ReplaceView(ReplaceDialog* dialog) : dialog_(dialog) {
  setObjectName(QStringLiteral("studio-replace-view"));
  const auto colours = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  rows_box_ = new QWidget;
  rows_layout_ = new QVBoxLayout(rows_box_);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(0);
  column->addWidget(rows_box_);
  QPointer<ReplaceDialog> self(dialog);
  add_ = new key::KeyButton(key::KeySpec("studio-replace-add-row"));
  column->addWidget(add_, 0, Qt::AlignLeft);
  catalog_note_ = form::note("", colours);
  catalog_note_->setObjectName(QStringLiteral("studio-replace-catalog-note"));
  catalog_note_->setWordWrap(true);
  column->addWidget(catalog_note_);
  // Without a scope select both scope pointers stay null, which is why sync tests scope_select_
  // before use.
  if (dialog->has_scope_select()) {
    kit::SelectSpec spec;
    spec.id = "studio-replace-scope-select";
    spec.width = 280;
    for (const auto& entry : dialog->scopes()) spec.items.push_back(entry.label);
    spec.selected = dialog->scope();
    spec.searchable = false;
    spec.confirm = [self](std::size_t index) {
      if (self) self->choose_scope(index);
    };
    scope_select_ = new kit::SearchSelect(std::move(spec));
    scope_field_ = form::field(i18n::text("studio-replace-scope"), scope_select_, colours);
    column->addWidget(scope_field_, 0, Qt::AlignLeft);
  }
  preview_note_ = form::note("", colours);
  preview_note_->setObjectName(QStringLiteral("studio-replace-preview-note"));
  column->addWidget(preview_note_);
  // The view is the context object, so the connection ends with it.
  QObject::connect(dialog, &form::DialogForm::changed, this, [this] { sync(); });
  sync();
}

void ReplaceView::sync() {
  if (!dialog_ || syncing_) return;
  // settle_targets may change the dialog and so emit changed, which calls sync again. The flag
  // turns that inner call away, and the outer one goes on with the settled state.
  syncing_ = true;
  dialog_->settle_targets();
  syncing_ = false;
  // built_ is needed beside the shape: built_shape_ starts at 0, so a dialog whose first shape is
  // 0 would otherwise get no rows.
  if (!built_ || built_shape_ != dialog_->shape()) build_rows();
  update_rows();

  const bool busy = dialog_->busy();
  QPointer<ReplaceDialog> self(dialog_);
  add_->apply(key::KeySpec("studio-replace-add-row")
                  .label(i18n::text("studio-replace-add-row"))
                  .icon(assets::UiIcon::Plus)
                  .disabled(busy)
                  .on_click([self] {
                    if (self) self->add_row_key();
                  }));
  const auto& catalog = dialog_->catalog();
  // The text is set even when the catalogue is ready, but the note is hidden then.
  catalog_note_->setVisible(!catalog.ready());
  catalog_note_->setText(qs(i18n::text(catalog.loading() ? "studio-replace-catalog-loading"
                                                         : "studio-replace-catalog-failed")));
  if (scope_select_) scope_select_->setEnabled(!busy);

  std::string_view note;
  const auto& document = dialog_->document();
  // The document's state comes before the preview's, so a failed read is reported whatever the
  // preview holds. std::get throws on another alternative; it is reached only after Waiting and
  // Counting are ruled out, so a new preview state needs its own branch above it. A count above
  // zero leaves the note empty and hidden.
  if (document.loading()) {
    note = "studio-replace-counting";
  } else if (document.failed()) {
    note = "studio-read-failed";
  } else if (std::holds_alternative<Waiting>(dialog_->preview())) {
    note = "studio-replace-waiting";
  } else if (std::holds_alternative<Counting>(dialog_->preview())) {
    note = "studio-replace-counting";
  } else if (std::get<Counted>(dialog_->preview()).total == 0) {
    note = "studio-replace-none";
  }
  preview_note_->setVisible(!note.empty());
  preview_note_->setText(note.empty() ? QString() : qs(i18n::text(note)));
  preview_note_->setProperty("message", qs(note));
  // Rows come and go: the panel takes its new height once the layouts have settled.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Looked up when the queued call runs, as the view may not be inside an overlay yet when
        // sync is first called from the constructor.
        if (auto* root = kit::OverlayRoot::of(window())) root->refit();
      },
      Qt::QueuedConnection);
}

void ReplaceView::build_rows() {
  built_ = true;
  built_shape_ = dialog_->shape();
  // Later, not now: the select whose choice led here may still be on the stack.
  for (QWidget* old : rows_box_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    old->hide();
    // Detached at once, so that neither the layout nor the next search for direct children meets
    // the old row while its deletion waits for the event loop.
    old->setParent(nullptr);
    old->deleteLater();
  }
  // The parts hold plain pointers into the old rows, so they must go before those are deleted.
  // row_view then fills the list again.
  parts_.clear();
  const auto& rows = dialog_->rows();
  for (std::size_t i = 0; i < rows.size(); ++i) rows_layout_->addWidget(row_view(i, rows[i]));
}

// Builds one row and appends its parts to parts_, so it must be called in row order. Selections
// are set from the row as it stands; the count, the "any" fader and the remove key are filled by
// update_rows.
QWidget* ReplaceView::row_view(std::size_t index, const Row& row) {
  const auto colours = kit::body();
  QPointer<ReplaceDialog> self(dialog_);
  // Callbacks capture the id by value: the row reference may not outlive this call, and the index
  // shifts when an earlier row is removed.
  const std::uint64_t id = row.id;
  RowParts parts;
  parts.id = id;

  auto* line = new QWidget;
  line->setObjectName(QStringLiteral("studio-replace-row"));
  if (index > 0) {
    // A plain QWidget draws a border from a style sheet only with this attribute. The selector
    // names the row, so the line does not spread to its children, and the first row has none.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("#studio-replace-row { border-top: 1px solid %1; }")
                            .arg(kit::qcolor(colours.hairline).name(QColor::HexArgb)));
  }
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 8, 0, 8);
  layout->setSpacing(static_cast<int>(kit::rem(0.75f)));

  auto* source_column = new QVBoxLayout;
  source_column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  auto source = block_spec(fmt::format("studio-replace-source-{}", index), row.sources, row.source, {});
  source.confirm = [self, id](std::size_t choice) {
    if (self) self->choose_source(id, choice);
  };
  parts.source = new kit::SearchSelect(std::move(source));
  source_column->addWidget(parts.source);
  parts.any = new controls::Fader();
  source_column->addWidget(parts.any, 0, Qt::AlignLeft);
  parts.chip_box = new QWidget;
  auto* chips = new QVBoxLayout(parts.chip_box);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(4);
  for (std::size_t c = 0; c < row.chips.size(); ++c) {
    const Chip& chip = row.chips[c];
    auto* chip_line = new QHBoxLayout;
    chip_line->setSpacing(static_cast<int>(kit::rem(0.5f)));
    chip_line->addWidget(new ElidedLabel(chip.key, kit::mono_font(kit::rem(0.75f)), colours.muted), 1);
    kit::SelectSpec spec;
    spec.id = fmt::format("studio-replace-chip-{}-{}", index, c);
    spec.items = chip.pick.options;
    spec.selected = chip.pick.chosen;
    spec.width = chip_select_width;
    spec.searchable = chip.pick.searchable();
    // A chip is known by its row's id and its position, so a change in a row's list of chips has
    // to come with a new shape and rebuilt rows.
    spec.confirm = [self, id, c](std::size_t option) {
      if (self) self->choose_chip(id, c, option);
    };
    auto* select = new kit::SearchSelect(std::move(spec));
    parts.chips.push_back(select);
    chip_line->addWidget(select);
    chips->addLayout(chip_line);
  }
  source_column->addWidget(parts.chip_box);
  // Takes up the spare height, so the controls stay at the top when the other column is taller.
  source_column->addStretch(1);
  layout->addLayout(source_column, 1);

  auto* arrow = plain_label("→", kit::ui_font(kit::rem(1)), colours.muted);
  arrow->setFixedHeight(34);
  layout->addWidget(arrow, 0, Qt::AlignTop);

  auto* target_column = new QVBoxLayout;
  target_column->setSpacing(static_cast<int>(kit::rem(0.5f)));
  auto target = block_spec(fmt::format("studio-replace-target-{}", index), row.targets, row.target,
                           i18n::text("studio-replace-target-pick"));
  target.confirm = [self, id](std::size_t choice) {
    if (self) self->choose_target(id, choice);
  };
  parts.target = new kit::SearchSelect(std::move(target));
  target_column->addWidget(parts.target);
  parts.count = plain_label("", kit::mono_font(kit::rem(0.75f)), colours.muted);
  parts.count->setObjectName(QStringLiteral("studio-replace-row-count"));
  target_column->addWidget(parts.count);
  target_column->addStretch(1);
  layout->addLayout(target_column, 1);

  parts.remove = new key::KeyButton(key::KeySpec("studio-replace-remove", index));
  layout->addWidget(parts.remove, 0, Qt::AlignTop);
  parts_.push_back(parts);
  return line;
}

void ReplaceView::update_rows() {
  const auto& rows = dialog_->rows();
  const bool busy = dialog_->busy();
  const auto* counted = std::get_if<Counted>(&dialog_->preview());
  QPointer<ReplaceDialog> self(dialog_);
  // Bounded by both lists, so a mismatch in length leaves rows out instead of reading past the
  // end.
  for (std::size_t i = 0; i < parts_.size() && i < rows.size(); ++i) {
    const Row& row = rows[i];
    RowParts& parts = parts_[i];
    const std::uint64_t id = row.id;
    // The select's current spec is copied and only its selection replaced, so items and callback
    // stay as row_view set them. New items therefore show up only after a rebuild.
    auto source = parts.source->spec();
    source.selected = row.source.value_or(kit::no_choice);
    parts.source->apply(std::move(source));
    parts.source->setEnabled(!busy);
    auto target = parts.target->spec();
    target.selected = row.target.value_or(kit::no_choice);
    parts.target->apply(std::move(target));
    parts.target->setEnabled(!busy);
    parts.any->apply(controls::FaderSpec(fmt::format("studio-replace-any-{}", i), row.any_properties,
                                         i18n::text("studio-replace-any-props"),
                                         [self, id] {
                                           if (self) self->toggle_any(id);
                                         })
                         .show_label());
    // The chips are hidden, not removed, when any properties will do, so their selects remain in
    // parts for later updates.
    parts.chip_box->setVisible(!row.any_properties && !row.chips.empty());
    for (std::size_t c = 0; c < parts.chips.size() && c < row.chips.size(); ++c) {
      auto spec = parts.chips[c]->spec();
      spec.selected = row.chips[c].pick.chosen;
      parts.chips[c]->apply(std::move(spec));
      parts.chips[c]->setEnabled(!busy);
    }
    // Without a finished count no row shows a number. With counts for one row out of two, the
    // first shows its own and the second stays hidden.
    const bool counted_row = counted && i < counted->per_row.size();
    parts.count->setVisible(counted_row);
    parts.count->setText(counted_row ? qs(i18n::current_loader().format(
                                           "studio-replace-row-count",
                                           {{"count", static_cast<std::int64_t>(counted->per_row[i])}}))
                                     : QString());
    // Hidden for a single row, so this key cannot empty the list.
    parts.remove->setVisible(rows.size() >= 2);
    parts.remove->apply(key::KeySpec("studio-replace-remove", i)
                            .icon(assets::UiIcon::X)
                            .kind(key::KeyFace::Bare)
                            .tooltip(i18n::text("studio-replace-remove-row"))
                            .on_click([self, id] {
                              if (self) self->remove_row(id);
                            }));
  }
}

}  // namespace tervane_ui::schematic_studio::dialogs::replace
