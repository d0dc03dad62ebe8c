#pragma once
// The ranged multi-connection download. It takes over an attempt once the source has shown
// that it serves byte ranges: the part file is sized to the full length, the answer already
// streaming stays the first connection, and every connection period (250 ms by default)
// further connections join from the budget (only when free at once, at most
// `max_connections_per_file` in all) while there is work to share. Each connection writes its
// own ranges at their offsets on the engine's executor, the piece ledger keeps the books, and
// the note lists exactly the ranges written whenever the download stops early, so the next
// attempt asks only for the rest. With a digest, the written prefix is hashed while the
// connections fill the rest.
//
//   auto size = download_pieces(context, source,
//                               {std::move(body), offset, {kept.ranges, validator}, total, std::move(spare)});

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "tervane_transfer/download_attempt.hpp"

namespace tervane_transfer {

// What the attempt knows about the file when it hands over.
struct RangedPlan {
  std::vector<ByteRange> written;        // already in the part file, sorted and separated
  std::optional<std::string> validator;  // sent as If-Range with every further request
};

struct Handover {
  Body body;                 // the answer in hand; becomes the first connection
  std::uint64_t offset = 0;  // where that body begins in the file
  RangedPlan plan;
  std::uint64_t total = 0;          // the file's length
  std::optional<Connection> spare;  // a second budget connection, when one was free
};

// The published file's size (`total`), or why the download stopped. The note slot ends empty
// on success and on a verification failure, and lists the written ranges when stopped early.
[[nodiscard]] std::expected<std::uint64_t, AttemptFailure> download_pieces(AttemptContext& context,
                                                                           const std::string& source,
                                                                           Handover handover);

}  // namespace tervane_transfer
