/*
 * Lets the user choose which files of a game go into an exported pack and turns the choice into
 * one ExportSpec. ExportSelection keeps the entries as a flat list of rows, linked by index
 * between a folder and its children, and works out ticks and paths without any widget. ExportForm
 * draws that list and rebuilds its row widgets after a tick or a fold. Format and ticks are stored
 * at once, while the text lines are read on confirm. A refused spec leaves the form open with the
 * reason; a good one closes it and then goes to the submit callback.
 */
#include "tervane_ui/settings_dialog/export_form.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "tervane_text/characters.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/settings_dialog/settings_dialog.hpp"

namespace tervane_ui::settings_dialog {
namespace {

// Matches whole names, case included: "saves" and ".cache" start unticked, "saves-old" and "Saves"
// start ticked.
bool starts_unchosen(std::string_view name) {
  constexpr std::array<std::string_view, 4> kept_out = {"logs", "crash-reports", "screenshots", "saves"};
  return name.starts_with('.') || std::ranges::find(kept_out, name) != kept_out.end();
}

QLineEdit* line_edit(const std::string& text, std::string_view id) {
  auto* line = new QLineEdit(qs(text));
  line->setObjectName(qs(id));
  line->setFont(kit::ui_font(kit::rem(0.875f)));
  return line;
}

}  // namespace

// Lays out each folder directly before its children. A top level of config (holding a and b) and
// options.txt gives rows 0 config, 1 config/a, 2 config/b and 3 options.txt, with children {1, 2}
// on row 0 and parent 0 on rows 1 and 2.
ExportSelection::ExportSelection(std::string game_name, const std::vector<FileEntry>& top,
                                 const std::map<std::string, std::vector<FileEntry>>& folders)
    : name(std::move(game_name)) {
  for (const FileEntry& entry : top) {
    const auto inside = folders.find(entry.name);
    // A folder that could not be listed is not offered: its files would be guessed at.
    if (entry.is_dir && inside == folders.end()) continue;
    const bool chosen = !starts_unchosen(entry.name);
    // An index and not a reference, because adding the children can move the rows in memory.
    const std::size_t at = rows_.size();
    rows_.push_back({.path = entry.name, .name = entry.name, .folder = entry.is_dir, .parent = {}, .children = {},
                     .checked = chosen});
    if (!entry.is_dir) continue;
    for (const FileEntry& child : inside->second) {
      // The size before the push is the index the child is about to get.
      rows_[at].children.push_back(rows_.size());
      // Children take the folder's tick, so a folder and its children agree from the start. A
      // folder within a folder gets no children here: it is one row, taken or left whole.
      rows_.push_back({.path = entry.name + "/" + child.name, .name = child.name, .folder = child.is_dir,
                       .parent = at, .children = {}, .checked = chosen});
    }
  }
  // Runs parallel to the rows, which are not added to or removed after this, and starts with all
  // folders folded.
  open_.assign(rows_.size(), false);
}

// Keeps the rule that a folder with children is ticked exactly when all of them are. Unticking
// config/a unticks config while b stays; ticking config again then ticks both. An index past the
// end is ignored.
void ExportSelection::toggle(std::size_t row) {
  if (row >= rows_.size()) return;
  const bool now = !rows_[row].checked;
  rows_[row].checked = now;
  for (std::size_t child : rows_[row].children) rows_[child].checked = now;
  if (const auto parent = rows_[row].parent) {
    rows_[*parent].checked = std::ranges::all_of(rows_[*parent].children, [&](std::size_t child) {
      return rows_[child].checked;
    });
  }
}

// Gives 0 for a file and for an empty folder, so a caller that wants to tell "none chosen" from
// "has no children" looks at the children as well.
std::size_t ExportSelection::chosen_in(std::size_t row) const {
  if (row >= rows_.size()) return 0;
  return static_cast<std::size_t>(
      std::ranges::count_if(rows_[row].children, [&](std::size_t child) { return rows_[child].checked; }));
}

void ExportSelection::toggle_open(std::size_t row) {
  if (row < open_.size() && !rows_[row].children.empty()) open_[row] = !open_[row];
}

bool ExportSelection::is_open(std::size_t row) const { return row < open_.size() && open_[row]; }

// Folding hides rows from the drawing without removing them, so row indices stay valid and hidden
// children keep their ticks.
bool ExportSelection::shown(std::size_t row) const {
  if (row >= rows_.size()) return false;
  const auto& parent = rows_[row].parent;
  if (!parent) return true;
  return is_open(*parent);
}

// Names a fully ticked folder once and a partly ticked one by its children: config with a and b
// gives "config" when both are ticked, "config/a" when b is not, and nothing when neither is. This
// relies on the rule toggle() keeps; a folder ticked over an unticked child would take that child
// along.
std::vector<std::string> ExportSelection::chosen_paths() const {
  std::vector<std::string> out;
  for (const Row& row : rows_) {
    // Children are reached through their folder below; taking them here too would list them twice.
    if (row.parent) continue;
    if (row.children.empty() || row.checked) {
      // An empty folder still counts when chosen: the pack recreates nothing but loses nothing.
      if (row.checked) out.push_back(row.path);
      continue;
    }
    for (std::size_t child : row.children) {
      if (rows_[child].checked) out.push_back(rows_[child].path);
    }
  }
  return out;
}

// Reports the first problem found, the name before the version. Texts are trimmed, so blanks alone
// count as missing, and a blank summary becomes none. An empty list of paths is not an error here.
std::expected<ExportSpec, std::string> ExportSelection::spec() const {
  const std::string_view pack = tervane_text::trim(name);
  if (pack.empty()) return std::unexpected(std::string(i18n::text("export-name-missing")));
  const std::string_view number = tervane_text::trim(version);
  if (number.empty()) return std::unexpected(std::string(i18n::text("export-version-missing")));
  const std::string_view about = tervane_text::trim(summary);
  return ExportSpec{.name = std::string(pack),
                    .version = std::string(number),
                    .paths = chosen_paths(),
                    .summary = about.empty() ? std::nullopt : std::optional<std::string>(about),
                    .format = format};
}

ExportForm::ExportForm(ExportSelection selection, Submit submit)
    : selection_(std::move(selection)), submit_(std::move(submit)) {
  setObjectName(QStringLiteral("export-form"));
  setFixedWidth(500);
  const kit::Body b = kit::body();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(10);
  auto* title = kit::wrapped_label(i18n::text("export-title"), b.ink, 1.0f, 600);
  title->setObjectName(QStringLiteral("dialog-title"));
  column->addWidget(title);

  // The input has no parent yet; it gets the form as its parent once the returned block is added
  // to a layout that hangs on the column.
  auto field = [&](std::string_view label, QWidget* input) {
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(kit::wrapped_label(i18n::text(label), b.ink, 0.8125f, 500));
    block->addWidget(input);
    return block;
  };
  name_ = line_edit(selection_.name, "export-name");
  version_ = line_edit(selection_.version, "export-version");
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  pair->addLayout(field("export-name", name_), 3);
  pair->addLayout(field("export-version", version_), 1);
  column->addLayout(pair);
  summary_ = line_edit(selection_.summary, "export-summary");
  summary_->setPlaceholderText(qs(i18n::text("export-summary-placeholder")));
  column->addLayout(field("export-summary", summary_));
  format_ = new controls::Segments;
  column->addLayout(field("export-format", format_));
  // Goes through choose_format() so that the labels and the handler are set in one place, which
  // needs format_ to exist already.
  choose_format(selection_.format == ExportFormat::Prism ? 1 : 0);

  column->addWidget(kit::wrapped_label(i18n::text("export-files"), b.ink, 0.8125f, 500));
  rows_box_ = new QWidget;
  rows_ = new QVBoxLayout(rows_box_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(2);
  auto* scroll = new kit::FittingScroll(rows_box_, 460);
  scroll->setObjectName(QStringLiteral("export-files"));
  // A long list scrolls within this height instead of pushing the keys down.
  scroll->setMaximumHeight(220);
  column->addWidget(scroll);
  refresh_rows();

  problem_ = kit::wrapped_label({}, b.danger_text, 0.8125f);
  problem_->setObjectName(QStringLiteral("export-problem"));
  problem_->hide();
  column->addWidget(problem_);

  auto* keys = new QHBoxLayout;
  // The keys carry margins of their own, so the two that meet between them are taken off the gap
  // of half a rem.
  keys->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  keys->addStretch(1);
  keys->addWidget(new key::KeyButton(
      key::KeySpec("export-cancel").label(i18n::text("common-cancel")).kind(key::KeyFace::White).on_click([this] {
        cancel();
      })));
  keys->addWidget(new key::KeyButton(
      key::KeySpec("export-confirm").label(i18n::text("export-confirm")).kind(key::KeyFace::Orange).on_click([this] {
        confirm();
      })));
  column->addSpacing(4);
  column->addLayout(keys);
  for (QLineEdit* line : {name_, version_, summary_}) {
    connect(line, &QLineEdit::returnPressed, this, [this] { confirm(); });
  }
  // Focus given to the form lands in the name line, which open() relies on.
  setFocusProxy(name_);
}

// Stores the format and draws the segments anew with the chosen one marked. The handler leads back
// here, so a click takes the same path as the first set-up. Segment 1 is Prism, any other value
// Modrinth.
void ExportForm::choose_format(std::size_t segment) {
  selection_.format = segment == 1 ? ExportFormat::Prism : ExportFormat::Modrinth;
  format_->apply(controls::SegmentsSpec{
      .id = "export-format",
      .labels = {std::string(i18n::text("export-format-modrinth")), std::string(i18n::text("export-format-prism"))},
      .selected = segment,
      .handler = [this](std::size_t next) { choose_format(next); },
      .wrap = false});
}

// Throws away the drawn rows and builds them again from the selection, since one tick can change
// the folder, its children and the label of a partly chosen folder. It also runs inside the click
// handlers of the very rows it replaces.
void ExportForm::refresh_rows() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // The stretch at the end is an item without a widget.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();  // a row's own key may be the one being clicked
    }
    // takeAt() hands the item over to the caller, and deleting it does not delete its widget.
    delete item;
  }
  const kit::Body b = kit::body();
  const auto& rows = selection_.rows();
  if (rows.empty()) rows_->addWidget(kit::wrapped_label(i18n::text("export-files-none"), b.muted, 0.8125f));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Hidden rows are skipped but still counted, so the ids and the handlers below carry the index
    // in the selection and not the place on screen.
    if (!selection_.shown(i)) continue;
    const auto& row = rows[i];
    auto* line = new QWidget;
    auto* across = new QHBoxLayout(line);
    across->setContentsMargins(row.parent ? 28 : 0, 0, 0, 0);
    across->setSpacing(6);
    std::string label = row.folder ? row.name + "/" : row.name;
    const std::size_t chosen = selection_.chosen_in(i);
    // Strictly between none and all: 1 of 2 gets the label with counts, while 0 of 2 and 2 of 2
    // are told by the tick alone.
    if (!row.children.empty() && chosen > 0 && chosen < row.children.size()) {
      label = i18n::current_loader().format(
          "export-files-partly", {{"name", i18n::fluent::Arg(label)},
                                  {"chosen", i18n::fluent::Arg(static_cast<std::int64_t>(chosen))},
                                  {"count", i18n::fluent::Arg(static_cast<std::int64_t>(row.children.size()))}});
    }
    across->addWidget(new controls::Checkbox(controls::CheckboxSpec("export-row-" + std::to_string(i))
                                                 .label(label)
                                                 .checked(row.checked)
                                                 .on_click([this, i] {
                                                   selection_.toggle(i);
                                                   refresh_rows();
                                                 })));
    if (!row.children.empty()) {
      across->addWidget(new key::KeyButton(kit::ghost(
          "export-open-" + std::to_string(i), i18n::text(selection_.is_open(i) ? "export-files-hide" : "export-files-show"),
          [this, i] {
            selection_.toggle_open(i);
            refresh_rows();
          })));
    }
    across->addStretch(1);
    rows_->addWidget(line);
  }
  // Takes up spare height, so a short list stays at the top.
  rows_->addStretch(1);
}

// Until this runs, the selection still holds the texts the form was opened with.
void ExportForm::read_fields() {
  selection_.name = name_->text().toStdString();
  selection_.version = version_->text().toStdString();
  selection_.summary = summary_->text().toStdString();
}

// On a problem the form stays open with its callback in place, so the user can correct the texts
// and confirm again.
void ExportForm::confirm() {
  read_fields();
  auto spec = selection_.spec();
  if (!spec) {
    problem_->setText(qs(spec.error()));
    problem_->show();
    return;
  }
  // The window and the callback are taken out before closing, because closing gives the form up
  // for deletion. The callback runs last, when the form is no longer in the way of a dialog it may
  // open, and gets the window in place of the form.
  QWidget* where = window();
  auto submit = std::move(submit_);
  close_self();
  if (submit) submit(std::move(*spec), where);
}

// The callback is dropped without being called.
void ExportForm::cancel() { close_self(); }

// The overlay closes the form if it is the dialog shown there. Otherwise the form hides and
// deletes itself later, as the call can come from one of its own keys.
void ExportForm::close_self() {
  if (auto* root = kit::OverlayRoot::of(window()); root != nullptr && root->dialog() == this) {
    root->close_dialog();
  } else {
    hide();
    deleteLater();
  }
}

// Returns null when the window has no overlay; the selection and callback are then dropped and
// nothing is shown.
ExportForm* ExportForm::open(QWidget* window, ExportSelection selection, Submit submit) {
  kit::OverlayRoot* root = kit::OverlayRoot::of(window);
  if (root == nullptr) return nullptr;
  auto* form = new ExportForm(std::move(selection), std::move(submit));
  root->open_dialog(form);
  form->setFocus();
  return form;
}

QSize ExportForm::sizeHint() const {
  return panel_size_hint(*this);
}

void ExportForm::paintEvent(QPaintEvent*) {
  paint_panel(*this);
}

}  // namespace tervane_ui::settings_dialog
