/*
 * Moves a file's bytes between three books: done ranges, free ranges and the shares held by ids.
 * Claiming or taking carries bytes from free into a share, reserving advances the share's start,
 * committing enters the range as done, and releasing merges the unreserved rest back into free.
 * Bytes reserved but not yet committed stand in none of the three, so they are not handed out
 * twice.
 */
#include "tervane_transfer/pieces.hpp"

#include <algorithm>

namespace tervane_transfer {

std::vector<ByteRange> gaps(const std::vector<ByteRange>& done, std::uint64_t length) {
  std::vector<ByteRange> result;
  std::uint64_t cursor = 0;
  for (const auto& range : done) {
    if (range.start > cursor) {
      // A done range beyond the file must not widen the gap: with length 15 and done [20, 30), the
      // gap is [0, 15).
      const std::uint64_t end = std::min(range.start, length);
      if (end > cursor) result.push_back({cursor, end});
    }
    // The larger end wins, so a range nested in an earlier one cannot pull the cursor back and
    // report written bytes as missing.
    cursor = std::max(cursor, range.end);
  }
  if (cursor < length) result.push_back({cursor, length});
  return result;
}

void merge(std::vector<ByteRange>& list, std::uint64_t start, std::uint64_t end) {
  if (start >= end) return;
  // The strict comparison keeps a range ending exactly at `start` in the merge: [0, 10) joins [10,
  // 20).
  auto first = std::partition_point(list.begin(), list.end(), [&](const ByteRange& r) { return r.end < start; });
  auto last = first;
  while (last != list.end() && last->start <= end) {
    start = std::min(start, last->start);
    end = std::max(end, last->end);
    ++last;
  }
  // With nothing to join, `first` equals `last`, nothing is erased and the new range lands at its
  // sorted place.
  const auto at = list.erase(first, last);
  list.insert(at, ByteRange{start, end});
}

// Members initialise in declaration order: `done_` is filled before `free_` reads it, while
// `length_` comes later, hence the parameter in `gaps`.
Pieces::Pieces(std::uint64_t length, std::vector<ByteRange> done, std::uint64_t minimum)
    : done_(std::move(done)),
      free_(gaps(done_, length)),
      length_(length),
      minimum_(std::max<std::uint64_t>(minimum, 1)) {}

Pieces::Share* Pieces::find(std::size_t id) {
  auto it = std::find_if(shares_.begin(), shares_.end(), [&](const Share& s) { return s.id == id; });
  return it == shares_.end() ? nullptr : &*it;
}

const Pieces::Share* Pieces::find(std::size_t id) const {
  auto it = std::find_if(shares_.begin(), shares_.end(), [&](const Share& s) { return s.id == id; });
  return it == shares_.end() ? nullptr : &*it;
}

std::optional<ByteRange> Pieces::claim(std::size_t id, std::uint64_t offset) {
  auto it = std::find_if(free_.begin(), free_.end(), [&](const ByteRange& r) { return r.start == offset; });
  if (it == free_.end()) return std::nullopt;
  ByteRange range = *it;
  if (step_ > 0 && range.length() > step_) {
    range.end = range.start + step_;
    it->start = range.end;
  } else {
    free_.erase(it);
  }
  shares_.push_back({id, range.start, range.end});
  return range;
}

std::optional<ByteRange> Pieces::take(std::size_t id) {
  if (!free_.empty()) return claim(id, free_.front().start);
  Share* chosen = nullptr;
  for (auto& share : shares_) {
    const std::uint64_t remainder = share.end > share.start ? share.end - share.start : 0;
    if (remainder < 2 * minimum_) continue;
    if (!chosen || remainder >= chosen->end - chosen->start) chosen = &share;
  }
  if (!chosen) return std::nullopt;
  // The odd byte goes to the new share: [0, 7) becomes [0, 3) and [3, 7). The old share is
  // shortened before `push_back`, which may move the shares and leave `chosen` dangling.
  const std::uint64_t mid = chosen->start + (chosen->end - chosen->start) / 2;
  const ByteRange given{mid, chosen->end};
  chosen->end = mid;
  shares_.push_back({id, given.start, given.end});
  return given;
}

std::pair<std::uint64_t, std::uint64_t> Pieces::reserve(std::size_t id, std::uint64_t wanted) {
  Share* share = find(id);
  if (!share) return {0, 0};
  const std::uint64_t remainder = share->end > share->start ? share->end - share->start : 0;
  const std::uint64_t granted = std::min(wanted, remainder);
  const std::uint64_t offset = share->start;
  share->start += granted;
  return {offset, granted};
}

bool Pieces::extend(std::size_t id) {
  Share* share = find(id);
  if (!share) return false;
  auto it = std::find_if(free_.begin(), free_.end(), [&](const ByteRange& r) { return r.start == share->end; });
  if (it == free_.end()) return false;
  if (step_ > 0 && it->length() > step_) {
    share->end += step_;
    it->start = share->end;
  } else {
    share->end = it->end;
    free_.erase(it);
  }
  return true;
}

std::uint64_t Pieces::left(std::size_t id) const {
  const Share* share = find(id);
  if (!share || share->end <= share->start) return 0;
  return share->end - share->start;
}

std::uint64_t Pieces::commit(std::uint64_t start, std::uint64_t end) {
  merge(done_, start, end);
  // Summed over merged ranges, so bytes written twice count once.
  std::uint64_t total = 0;
  for (const auto& range : done_) total += range.length();
  return total;
}

void Pieces::release(std::size_t id) {
  auto it = std::find_if(shares_.begin(), shares_.end(), [&](const Share& s) { return s.id == id; });
  if (it == shares_.end()) return;
  const Share share = *it;
  shares_.erase(it);
  if (share.end > share.start) merge(free_, share.start, share.end);
}

bool Pieces::has_work() const {
  if (!free_.empty()) return true;
  // The same threshold as in `take`, so true means that `take` would find something.
  return std::any_of(shares_.begin(), shares_.end(),
                     [&](const Share& s) { return s.end > s.start && s.end - s.start >= 2 * minimum_; });
}

}  // namespace tervane_transfer
