// The question asked before a mod is installed whose version needs, suggests or rules out other
// projects: the user ticks the dependencies to install with it and confirms, installs it alone,
// or cancels. `DependencyPrompt` is the plain model the dialog draws; `open_prompt` shows it in
// the window's overlay.
//
//   open_prompt("Sodium", report, [](std::vector<std::string> ids, QWidget* window) { ... }, window);
//
// `on_choose` runs at most once: with the ticked ids (confirm) or an empty list (install alone);
// Cancel, Escape and the backdrop call nothing. UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tervane_core/content/installed/content_service.hpp"

class QWidget;

namespace tervane_ui::features::discover::dependencies {

using tervane_core::content::installed::DependencyNeed;
using tervane_core::content::installed::DependencyReport;

// The chosen project ids, and the window the prompt stood in.
using OnChoose = std::function<void(std::vector<std::string> ids, QWidget* window)>;

struct PromptRow {
  DependencyNeed need;
  bool checked = false;
  bool optional = false;
};

class DependencyPrompt {
 public:
  // Required rows first, ticked when a version fits; then the optional ones, unticked.
  DependencyPrompt(std::string title, const DependencyReport& report, OnChoose on_choose);

  const std::string& title() const { return title_; }
  const std::vector<PromptRow>& rows() const { return rows_; }
  const std::vector<std::string>& conflicts() const { return conflicts_; }

  // Rows that are ticked and have a version, in row order.
  std::vector<std::string> chosen() const;
  bool has_required() const;
  // A row without a version, or a position past the rows, stays as it is.
  void toggle(std::size_t row);

  std::string heading() const;
  std::string row_label(std::size_t row) const;
  // The conflicts sentence, when there are conflicts.
  std::optional<std::string> conflicts_text() const;
  // The main key's text; the separate install-alone key shows only while something is chosen.
  std::string main_label() const;
  bool offers_alone() const { return !chosen().empty(); }

  // The main key and the install-alone key; false once either has answered.
  bool confirm(QWidget* window);
  bool install_alone(QWidget* window);
  bool answered() const { return answered_; }

 private:
  bool answer(std::vector<std::string> ids, QWidget* window);

  std::string title_;
  std::vector<PromptRow> rows_;
  std::vector<std::string> conflicts_;
  OnChoose on_choose_;
  bool answered_ = false;
};

// Opens the prompt's dialog on the window; null when the window is gone or has no overlay.
QWidget* open_prompt(std::string title, const DependencyReport& report, OnChoose on_choose, QWidget* window);

}  // namespace tervane_ui::features::discover::dependencies
