#include "tervane_ui/live/attention.hpp"

#include <algorithm>

namespace tervane_ui::live {

std::vector<home::presentation::AttentionRow> attention_rows(
    std::span<const tervane_core::diagnostics::attention::AttentionItem> items, std::span<const LibraryCard> cards,
    const WordProblem& word) {
  std::vector<home::presentation::AttentionRow> rows;
  for (const auto& item : items) {
    const auto card = std::ranges::find(cards, item.instance, &LibraryCard::id);
    if (card == cards.end()) continue;
    ProblemWording words = word({item.kind, item.severity});
    rows.push_back({.game = item.instance,
                    .game_name = card->name,
                    .title = std::move(words.title),
                    .help = std::move(words.help),
                    .action = std::move(words.action),
                    .more = item.count > 0 ? item.count - 1 : 0});
  }
  return rows;
}

}  // namespace tervane_ui::live
