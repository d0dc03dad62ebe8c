// The home page's attention rows: one per attention item whose game is still in the library,
// worded by the game page's own problem texts.
//
//   auto rows = attention_rows(summary.items, cards, word_problem);
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tervane_core/diagnostics/attention.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/live/library.hpp"

namespace tervane_ui::live {

// A problem's title, help text and fixing action, worded in the current language.
struct ProblemWording {
  std::string title;
  std::string help;
  std::optional<home::presentation::AttentionAction> action;
};
using WordProblem = std::function<ProblemWording(const tervane_core::diagnostics::problems::Problem&)>;

// Items in their order; an item whose game has no card gives no row; `more` is the item's
// count less one (never below 0).
std::vector<home::presentation::AttentionRow> attention_rows(
    std::span<const tervane_core::diagnostics::attention::AttentionItem> items, std::span<const LibraryCard> cards,
    const WordProblem& word);

}  // namespace tervane_ui::live
