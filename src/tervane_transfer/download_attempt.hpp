#pragma once
// One attempt of a transfer: one request to one source. It works out which bytes to ask for
// from what the part file and its note hold, checks the answer, streams it into the part file
// on the transfer's own connection or hands it to the ranged download once a second connection
// is free, and checks and publishes the finished file. The transfer (retries, source switches,
// the note's life beyond the attempt) is the caller's.
//
//   std::optional<Note> note;   // or the destination's note from `engine.partials`
//   AttemptContext context{engine, request, part_path(destination), note, token};
//   auto size = download_once(context, request.sources.front());
//   if (!size && size.error().kind == AttemptFailure::Kind::Paused) ...   // same attempt later
//
// Every call blocks the calling thread; the token pauses or cancels it from any other thread
// within milliseconds, even while a server stalls.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tervane_transfer/budget.hpp"
#include "tervane_transfer/cancel.hpp"
#include "tervane_transfer/checks.hpp"
#include "tervane_transfer/engine.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/request.hpp"
#include "tervane_transfer/resume_note.hpp"
#include "tervane_transfer/transport.hpp"

namespace tervane_transfer {

namespace detail {
class Signal;
}

// The transfer's state an attempt works on. The note slot outlives attempts: an attempt fills,
// rewrites or empties it, and the next attempt resumes from it. Notes reach the disk only
// through the engine's `partials` store.
struct AttemptContext {
  const TransferEngine& engine;
  const TransferRequest& request;
  std::filesystem::path part;
  std::optional<Note>& note;
  CancellationToken token;
  // Sources this transfer reads whole on one connection, because their ranges turned out not to
  // be served for the file at hand; an attempt adds to it.
  std::vector<std::string>* sequential_sources = nullptr;
  // Set once an attempt may have left a file under the part's name: an attempt that publishes
  // from an unnamed file then removes it. Without one, such an attempt always looks.
  bool* part_named = nullptr;
  // The transfer's wake-up point, which the token already wakes: an attempt waits on it rather
  // than on one of its own, subscribed anew. Without one, each wait makes its own.
  std::shared_ptr<detail::Signal> signal{};
};

// What the part file holds that this attempt on `source` may keep.
Kept kept_bytes(const std::optional<Note>& note, const std::filesystem::path& part, const TransferRequest& request,
                const std::string& source);

// Opens the part file for writing at `offset`: truncated when 0, else cut to `offset`. A link
// at the part's name is never written through: at 0 it is replaced, else refused (ELOOP).
[[nodiscard]] std::expected<OutputFile, std::error_code> open_part(const std::filesystem::path& part,
                                                                   std::uint64_t offset);

// The published file's size, or why the attempt failed.
[[nodiscard]] std::expected<std::uint64_t, AttemptFailure> download_once(AttemptContext& context,
                                                                         const std::string& source);

// Streams `response`, whose body begins at `offset`, into the part file and finishes it; with
// `switch_allowed` (the source serves ranges and `total` is known) it hands over to the ranged
// download when a second connection comes free while much is still missing.
[[nodiscard]] std::expected<std::uint64_t, AttemptFailure> download_sequentially(
    AttemptContext& context, const std::string& source, TransportResponse response, std::uint64_t offset,
    std::optional<std::string> validator, std::optional<std::uint64_t> total, bool switch_allowed);

// "asked for bytes from {start}, received {Some(\"bytes ...\") | None}" for a range answer that
// does not fit the question.
std::string wrong_range_message(std::uint64_t start, const TransportResponse& response);

}  // namespace tervane_transfer
