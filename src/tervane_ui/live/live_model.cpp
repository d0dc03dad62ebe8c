/*
 * Folds fresh lists into the shared snapshot and keeps the derived state in step: speeds, revision
 * and flags. set_activity takes game names from the library held at that moment, so cards must be
 * set first, and a later library change does not rename stored rows. begin_check and set_attention
 * form a pair, the first raising the flags that the second clears. Nothing here locks, so calls
 * must not overlap.
 */
#include "tervane_ui/live/live_model.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace tervane_ui::live {

void LiveModel::set_library(std::vector<LibraryCard> cards) {
  library = std::move(cards);
  library_loaded = true;
}

bool LiveModel::set_attention(std::vector<home::presentation::AttentionRow> rows) {
  // Must be compared before the move below replaces the held rows.
  const bool renewed = attention_stale || rows != attention;
  attention = std::move(rows);
  attention_stale = false;
  checking = false;
  if (renewed) ++attention_revision;
  return renewed;
}

void LiveModel::keep_attention_of(std::span<const LibraryCard> cards) {
  // The check flags stay as they are, so rows from a check still under way count as news
  // afterwards.
  const auto removed = std::erase_if(attention, [cards](const home::presentation::AttentionRow& row) {
    return std::ranges::find(cards, row.game, &LibraryCard::id) == cards.end();
  });
  if (removed > 0) ++attention_revision;
}

void LiveModel::begin_check() {
  checking = true;
  attention_stale = true;
}

bool LiveModel::apply_status(std::string_view game, std::string_view address,
                             const tervane_core::Result<tervane_core::worlds::multiplayer::ServerStatus>& answer) {
  // An answer can arrive after the places have changed game. True means only that the game
  // matched, not that the address was found.
  if (!places || places->instance_id != game) return false;
  places->apply_status(address, answer);
  return true;
}

void LiveModel::set_accounts(std::vector<AccountRow> rows) {
  accounts = std::move(rows);
  accounts_loaded = true;
}

void LiveModel::set_activity(std::vector<ActivityRow> rows, std::uint64_t now) {
  // Built afresh, so a task missing from these rows loses its sample and starts over if it
  // returns.
  std::map<std::uint64_t, RateSample> measured;
  for (auto& row : rows) {
    auto card = std::ranges::find(library, row.game, &LibraryCard::id);
    // The field arrives holding an id and leaves holding a name, so stored rows must not be passed
    // in again.
    row.game = card == library.end() ? std::string() : card->name;
    if (!row.running_id || !row.progress) continue;
    auto previous = rates.find(*row.running_id);
    RateSample sample = next_sample(previous == rates.end() ? std::nullopt : std::optional(previous->second),
                                    row.progress->first, now);
    // A paused task shows no new rate, yet its sample is still kept below.
    if (sample.rate && *sample.rate > 0.0 && !row.paused) row.rate = sample.rate;
    measured.insert_or_assign(*row.running_id, sample);
  }
  rates = std::move(measured);
  activity = std::move(rows);
}

void LiveModel::set_speed(const tervane_core::network::Traffic& traffic, std::uint64_t now) {
  connections_open = traffic.open;
  connections_size = traffic.size;
  speed_sample = next_sample(speed_sample, traffic.received, now);
  // Without a rate the last speed stays; speed_shown decides whether it counts.
  if (speed_sample->rate) speed = *speed_sample->rate;
  speed_shown = speed_sample->rate && *speed_sample->rate > 0.0 && traffic.open > 0;
}

std::uint32_t LiveModel::active_tasks() const {
  // The count is clamped in 64 bits first, so the narrowing cast cannot wrap.
  const auto running = static_cast<std::uint64_t>(std::ranges::count_if(activity, [](const ActivityRow& row) {
    return row.running_id.has_value();
  }));
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(running, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace tervane_ui::live
