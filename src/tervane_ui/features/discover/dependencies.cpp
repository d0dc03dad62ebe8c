/*
 * Asks which dependencies to install along with a mod and hands the answer to a callback.
 * DependencyPrompt holds the rows, the texts and the answered flag; PromptPanel builds its widgets
 * once from those rows and writes their contents anew in redraw. Clicking a box runs toggle and
 * then redraw, so the keys follow the ticks. An install key goes through confirm or install_alone
 * to answer, which runs the callback the first time only, and the panel then closes.
 */
#include "tervane_ui/features/discover/dependencies.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cstdint>
#include <memory>
#include <utility>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::features::discover::dependencies {

DependencyPrompt::DependencyPrompt(std::string title, const DependencyReport& report, OnChoose on_choose)
    : title_(std::move(title)), conflicts_(report.incompatible), on_choose_(std::move(on_choose)) {
  // Required rows must all come before the optional ones: the panel puts each group's heading
  // above the first row of its kind.
  for (const auto& need : report.required)
    rows_.push_back({.need = need, .checked = need.version.has_value(), .optional = false});
  for (const auto& need : report.optional) rows_.push_back({.need = need, .checked = false, .optional = true});
}

// Both conditions are tested, although the constructor and toggle already keep a row without a
// version unticked. The main key's text, the install-alone key and confirm all rest on this list.
std::vector<std::string> DependencyPrompt::chosen() const {
  std::vector<std::string> out;
  for (const auto& row : rows_) {
    if (row.checked && row.need.version) out.push_back(row.need.project_id);
  }
  return out;
}

// Counts required rows whether or not they are ticked or have a version, so the heading does not
// change while the user ticks.
bool DependencyPrompt::has_required() const {
  for (const auto& row : rows_) {
    if (!row.optional) return true;
  }
  return false;
}

void DependencyPrompt::toggle(std::size_t row) {
  if (row >= rows_.size() || !rows_[row].need.version) return;
  rows_[row].checked = !rows_[row].checked;
}

std::string DependencyPrompt::heading() const {
  return i18n::current_loader().format(has_required() ? "dependency-needs-more" : "dependency-about",
                                       {{"mod_title", title_}});
}

// Unlike toggle, this does not accept a position past the rows: at() throws std::out_of_range.
std::string DependencyPrompt::row_label(std::size_t row) const {
  const auto& need = rows_.at(row).need;
  if (!need.version) return i18n::current_loader().format("dependency-no-version", {{"title", need.title}});
  return need.title + " " + need.version->number;
}

std::optional<std::string> DependencyPrompt::conflicts_text() const {
  if (conflicts_.empty()) return std::nullopt;
  std::string joined;
  for (const auto& name : conflicts_) {
    // The separator goes in front of each name but the first, so a single conflict stands without
    // one.
    if (!joined.empty()) joined += i18n::text("common-list-separator");
    joined += name;
  }
  return i18n::current_loader().format("dependency-conflicts", {{"conflicts", joined}});
}

std::string DependencyPrompt::main_label() const {
  const auto count = chosen().size();
  if (count == 0) return i18n::said("dependency-install-alone");
  // The mod itself counts too: two ticked dependencies make three items.
  return i18n::current_loader().format("dependency-install-together", {{"count", static_cast<std::int64_t>(count + 1)}});
}

// With nothing ticked this passes an empty list, the same answer as install_alone.
bool DependencyPrompt::confirm(QWidget* window) { return answer(chosen(), window); }

bool DependencyPrompt::install_alone(QWidget* window) { return answer({}, window); }

bool DependencyPrompt::answer(std::vector<std::string> ids, QWidget* window) {
  if (answered_) return false;
  // Set before the callback runs, so a callback that leads back here gets false instead of
  // answering a second time. The window may be null and is passed on as it is.
  answered_ = true;
  if (on_choose_) on_choose_(std::move(ids), window);
  return true;
}

namespace prompt_dialog {

constexpr int width_px = 480;

// The panel owns the prompt and redraws its rows and keys after every click.
class PromptPanel final : public kit::ModalPanel {
 public:
  PromptPanel(std::string title, const DependencyReport& report, OnChoose on_choose, QWidget* window)
      : kit::ModalPanel("dependency-dialog", "", width_px, kit::ModalPanel::Leave::Dismissible),
        prompt_(std::move(title), report, std::move(on_choose)),
        window_(window) {
    // The heading comes from prompt_, which is constructed after the base class, so the title is
    // written in build rather than passed to the base.
    build();
  }

  const DependencyPrompt& prompt() const { return prompt_; }

 private:
  // Runs once, from the constructor. It adds one box per row in row order, so boxes_[i] belongs to
  // rows()[i], which redraw relies on; the boxes and keys get their texts and handlers only there.
  void build() {
    const kit::Body colors = kit::body();
    title()->setText(qs(prompt_.heading()));
    const auto& rows = prompt_.rows();
    bool required_shown = false;
    bool optional_shown = false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (!rows[i].optional && !required_shown) {
        column()->addWidget(kit::plain_text("dependency-needed", i18n::text("dependency-needed"), colors));
        required_shown = true;
      }
      if (rows[i].optional && !optional_shown) {
        column()->addWidget(kit::plain_text("dependency-optional", i18n::text("dependency-optional"), colors));
        optional_shown = true;
      }
      auto* box = new controls::Checkbox;
      boxes_.push_back(box);
      column()->addWidget(box);
    }
    if (auto sentence = prompt_.conflicts_text())
      column()->addWidget(kit::plain_text("dependency-conflicts", *sentence, colors));
    cancel_ = new key::KeyButton;
    alone_ = new key::KeyButton;
    together_ = new key::KeyButton;
    footer()->addWidget(cancel_);
    footer()->addWidget(alone_);
    footer()->addWidget(together_);
    redraw();
  }

  void redraw() {
    // The click handlers hold the panel weakly, since a click can end with the panel closed or
    // destroyed.
    QPointer<PromptPanel> weak(this);
    const auto& rows = prompt_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      boxes_[i]->apply(controls::CheckboxSpec(key::KeySpec("dependency-row", i).id)
                           .label(prompt_.row_label(i))
                           .checked(rows[i].checked && rows[i].need.version.has_value())
                           .disabled(!rows[i].need.version)
                           .on_click([weak, i] {
                             if (!weak) return;
                             weak->prompt_.toggle(i);
                             // One tick can change the main key's count and whether the
                             // install-alone key shows, so the whole set is drawn again.
                             weak->redraw();
                           }));
    }
    cancel_->apply(key::KeySpec("dependency-cancel").label(i18n::text("common-cancel")).kind(key::KeyFace::White).on_click([weak] {
      if (weak) weak->close();
    }));
    alone_->apply(key::KeySpec("dependency-alone")
                      .label(i18n::text("dependency-install-alone"))
                      .kind(key::KeyFace::White)
                      .on_click([weak] {
                        // The callback may destroy the panel, so weak is tested again before
                        // closing. A prompt that has already answered returns false and is not
                        // closed from here.
                        if (weak && weak->prompt_.install_alone(weak->window_) && weak) weak->close();
                      }));
    // With nothing ticked the main key itself installs the mod alone, so a second key for that
    // would say the same.
    alone_->setVisible(prompt_.offers_alone());
    together_->apply(key::KeySpec("dependency-together")
                         .label(prompt_.main_label())
                         .kind(key::KeyFace::Orange)
                         .on_click([weak] {
                           if (weak && weak->prompt_.confirm(weak->window_) && weak) weak->close();
                         }));
  }

  DependencyPrompt prompt_;
  // Becomes null when the window is destroyed, so the callback gets null rather than a dangling
  // pointer.
  QPointer<QWidget> window_;
  std::vector<controls::Checkbox*> boxes_;
  key::KeyButton* cancel_ = nullptr;
  key::KeyButton* alone_ = nullptr;
  key::KeyButton* together_ = nullptr;
};

}  // namespace prompt_dialog

// The prompt copies what it needs from the report while it is constructed, so the caller's report
// need not outlive this call.
QWidget* open_prompt(std::string title, const DependencyReport& report, OnChoose on_choose, QWidget* window) {
  if (window == nullptr || QApplication::closingDown()) return nullptr;
  auto* panel = new prompt_dialog::PromptPanel(std::move(title), report, std::move(on_choose), window);
  if (!panel->open_in(window)) return nullptr;
  return panel;
}

}  // namespace tervane_ui::features::discover::dependencies
