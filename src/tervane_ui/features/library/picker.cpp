/*
 * Shows the found games as a list of checkboxes and passes the ticked ones to a callback.
 * `GamePicker` holds the ticks, and the dialog only mirrors them: a click on a box or its label
 * goes to `flip`, which changes the picker and calls `render` to bring the widgets in line.
 * `submit` collects the choice, closes the dialog and then runs the callback, while cancel closes
 * without running it.
 */
#include "tervane_ui/features/library/picker.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::library {
namespace {

using tervane_core::instances::Loader;

constexpr int dialog_width = 440;
constexpr int list_height_limit = 320;

std::string loader_name(Loader loader) {
  switch (loader) {
    case Loader::Vanilla: return std::string(i18n::text("loader-vanilla"));
    case Loader::Fabric: return "Fabric";
    case Loader::Forge: return "Forge";
    case Loader::NeoForge: return "NeoForge";
    case Loader::Quilt: return "Quilt";
  }
  // Reached only by a value outside the cases above; the name is then empty.
  return {};
}

// A row's text: wraps where a long version name needs it, and flips its row when clicked.
class RowLabel final : public QLabel {
 public:
  RowLabel(std::function<void()> clicked) : clicked_(std::move(clicked)) {
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFont(kit::ui_font(kit::rem(0.875f)));
    setStyleSheet(kit::colour_rule(kit::body().ink));
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  // A click counts on release, with the left button and the pointer still inside the label, so
  // sliding off before letting go leaves the row as it was.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

// Gives, for example, "Sky · 1.20.1 Fabric · MultiMC / Prism" for a game that is not from a plain
// folder.
std::string game_picker::describe(const FoundGame& game) {
  const std::string origin =
      game.plain_folder ? std::string(i18n::text("game-picker-origin-minecraft")) : std::string("MultiMC / Prism");
  return game.name + " · " + game.game_version + " " + loader_name(game.loader) + " · " + origin;
}

GamePicker::GamePicker(std::vector<FoundGame> games) {
  rows_.reserve(games.size());
  // `rows_.empty()` is read before the row is added, so the first game starts ticked and the
  // others do not.
  for (auto& game : games) rows_.push_back({.game = std::move(game), .checked = rows_.empty()});
}

void GamePicker::flip(std::size_t row) {
  if (row < rows_.size()) rows_[row].checked = !rows_[row].checked;
}

// Copies the games in list order and leaves the rows intact, so `render` can call it just to learn
// whether anything is ticked.
std::vector<FoundGame> GamePicker::chosen() const {
  std::vector<FoundGame> out;
  for (const auto& row : rows_)
    if (row.checked) out.push_back(row.game);
  return out;
}

GamePickerDialog::GamePickerDialog(GamePicker picker, ImportChosen import)
    : kit::DialogPanel("game-picker-dialog", i18n::text("game-picker-title"), dialog_width),
      picker_(std::move(picker)),
      import_(std::move(import)) {
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("game-picker"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(10);
  auto* body = new QLabel(qs(i18n::text("game-picker-body")));
  body->setWordWrap(true);
  body->setTextFormat(Qt::PlainText);
  body->setFont(kit::ui_font(kit::rem(0.875f)));
  body->setStyleSheet(kit::colour_rule(kit::body().muted));
  rows->addWidget(body);
  // The click handlers hold this guarded pointer, which turns null once the dialog is destroyed,
  // instead of a bare `this`.
  QPointer<GamePickerDialog> weak(this);
  for (std::size_t i = 0; i < picker_.rows().size(); ++i) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* box = new controls::Checkbox;
    // Boxes and labels are added in step with the picker's rows, so one index serves all three in
    // `render` and `flip`.
    boxes_.push_back(box);
    line->addWidget(box, 0, Qt::AlignTop);
    auto* label = new RowLabel([weak, i] {
      if (weak) weak->flip(i);
    });
    // The text has to be set before the first `render`, which reads it back as the checkbox's
    // accessible name.
    label->setText(qs(game_picker::describe(picker_.rows()[i].game)));
    labels_.push_back(label);
    line->addWidget(label, 1);
    rows->addLayout(line);
  }
  rows->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("game-picker-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll->setWidget(list);
  column()->addWidget(scroll);

  footer()->addWidget(new key::KeyButton(key::KeySpec("game-picker-cancel")
                                             .label(i18n::text("common-cancel"))
                                             .kind(key::KeyFace::White)
                                             .on_click([weak] { kit::close_dialog_of(weak.data()); })));
  // Created bare; its label, state and handler come from `render`, which therefore must not run
  // before this pointer is set.
  import_key_ = new key::KeyButton;
  footer()->addWidget(import_key_);
  render();

  // The list takes the room its rows need, up to the limit, and scrolls beyond it.
  const int inner = dialog_width - 40;
  // Labels wrap, so the height depends on the width: it is fixed at 440 - 40 = 400 first and the
  // rows are measured at that same width.
  list->setFixedWidth(inner);
  const int wanted = rows->totalHeightForWidth(inner);
  // Rows needing 180 get 180, and rows needing 500 get 320. When the layout reports no height for
  // the width, the list's size hint is used.
  scroll->setFixedHeight(std::min(list_height_limit, wanted > 0 ? wanted : list->sizeHint().height()));
}

// Safe to repeat: it sets each box and the import key afresh from the picker and adds no widgets.
void GamePickerDialog::render() {
  QPointer<GamePickerDialog> weak(this);
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    const auto& row = picker_.rows()[i];
    boxes_[i]->setAccessibleName(labels_[i]->text());
    boxes_[i]->apply(controls::CheckboxSpec("game-picker-row-" + std::to_string(i))
                         .checked(row.checked)
                         .on_click([weak, i] {
                           if (weak) weak->flip(i);
                         }));
  }
  import_key_->apply(key::KeySpec("game-picker-ok")
                         .label(i18n::text("game-picker-import"))
                         .kind(key::KeyFace::Orange)
                         .disabled(picker_.chosen().empty())
                         .on_click([weak] {
                           if (weak) weak->submit();
                         }));
}

void GamePickerDialog::flip(std::size_t row) {
  picker_.flip(row);
  render();
}

void GamePickerDialog::submit() {
  std::vector<FoundGame> chosen = picker_.chosen();
  // Checked here as well, so the callback never gets an empty list, whatever state the key is in.
  if (chosen.empty()) return;
  // Closing deletes the panel later; what the callback needs is taken first.
  ImportChosen import = import_;
  // The window is looked up while the panel is still in it, and the guarded pointer turns null if
  // closing or anything after it destroys the window.
  QPointer<QWidget> window(this->window());
  kit::close_dialog_of(this);
  // Uses only locals, since the panel has already been closed. The callback may receive a null
  // window.
  if (import) import(std::move(chosen), window.data());
}

// An empty `games` still opens the dialog, with no rows and the import key disabled.
void open_game_picker(QWidget* window, std::vector<FoundGame> games, ImportChosen import) {
  kit::OverlayRoot::open_on(window, new GamePickerDialog(GamePicker(std::move(games)), std::move(import)));
}

}  // namespace tervane_ui::features::library
