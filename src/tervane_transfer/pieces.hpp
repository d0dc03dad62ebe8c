#pragma once
// The ledger of a ranged download: which byte ranges of the file are written, which are free,
// and which range each connection works on. It hands out work (splitting the largest running
// share in two when nothing is free), lets a connection reserve bytes from the front of its
// share, and records every finished write. A plain structure without locking or I/O: the
// ranged download keeps it behind a mutex and calls it in short steps.
//
//   Pieces pieces(length, {}, 1 << 20);
//   auto share = pieces.take(connection);        // [start, end) to fetch, or nothing
//   auto [offset, granted] = pieces.reserve(connection, chunk.size());
//   ... write `granted` bytes at `offset` ...
//   auto written = pieces.commit(offset, offset + granted);

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tervane_transfer {

// A half-open byte range [start, end).
struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;

  std::uint64_t length() const { return end > start ? end - start : 0; }
  bool operator==(const ByteRange&) const = default;
};

// The complement of the sorted, separated `done` ranges within [0, length).
std::vector<ByteRange> gaps(const std::vector<ByteRange>& done, std::uint64_t length);
// Inserts [start, end) into a sorted, separated list, merging what it overlaps or touches.
void merge(std::vector<ByteRange>& list, std::uint64_t start, std::uint64_t end);

class Pieces {
 public:
  struct Share {
    std::size_t id = 0;
    std::uint64_t start = 0;  // first byte no write has reserved yet
    std::uint64_t end = 0;
    bool operator==(const Share&) const = default;
  };

  // `done` must be sorted and separated; a minimum of 0 counts as 1.
  Pieces(std::uint64_t length, std::vector<ByteRange> done, std::uint64_t minimum);

  // From now on hands free ranges out front first, at most `step` bytes at a time (0: whole),
  // so the file fills from its start and its written prefix keeps up with the connections.
  void fill_in_order(std::uint64_t step) { step_ = step; }

  // Takes the free range that starts exactly at `offset`: whole, or its first step in order.
  std::optional<ByteRange> claim(std::size_t id, std::uint64_t offset);
  // The lowest free range whole, else the second half of the largest share that is at least
  // twice the minimum (the latest handed out among equals).
  std::optional<ByteRange> take(std::size_t id);
  // Up to `wanted` bytes from the front of the share: (offset, granted). (0, 0) without a share.
  std::pair<std::uint64_t, std::uint64_t> reserve(std::size_t id, std::uint64_t wanted);
  // Absorbs the free range that begins exactly at the share's end (at most a step in order).
  bool extend(std::size_t id);
  std::uint64_t left(std::size_t id) const;
  // Records written bytes; gives the total now written.
  std::uint64_t commit(std::uint64_t start, std::uint64_t end);
  // Drops the share, giving its unreserved remainder back to the free list.
  void release(std::size_t id);
  bool has_work() const;

  const std::vector<ByteRange>& done() const { return done_; }
  const std::vector<ByteRange>& free() const { return free_; }
  const std::vector<Share>& shares() const { return shares_; }
  std::uint64_t length() const { return length_; }

 private:
  Share* find(std::size_t id);
  const Share* find(std::size_t id) const;

  std::vector<ByteRange> done_;
  std::vector<Share> shares_;
  std::vector<ByteRange> free_;
  std::uint64_t length_;
  std::uint64_t minimum_;
  std::uint64_t step_ = 0;
};

}  // namespace tervane_transfer
