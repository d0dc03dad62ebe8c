// One attempt on one source: which bytes to ask for given what the part file and its note hold,
// how the answer is checked, and how it is streamed into the part file, verified and published.
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "tervane_transfer/detail/transfer_run.hpp"
#include "tervane_transfer/files.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_transfer::detail {
namespace {

// Escapes quotes and backslashes, so a"b becomes "a\"b" and a server's header value keeps clear
// bounds inside an error message.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Stops at the largest value instead of wrapping: an absurd Content-Length added to an offset must
// not turn into a small total.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Disk errors take this path, apart from the failures of a source, which carry a retryable flag.
AttemptFailure fatal(std::string operation, const std::filesystem::path& path, const std::error_code& error) {
  return AttemptFailure::fatal_error(file_system_error(std::move(operation), path, error));
}

}  // namespace

// Decides what a new attempt may build on. An empty result means starting from byte 0, and is the
// answer whenever note and part file do not agree.
Kept TransferRun::kept_bytes(const std::string& source) const {
  if (!note_ || !note_->continues(source, request_.expected_digest)) return {};
  struct stat info {};
  if (::stat(part_.c_str(), &info) != 0) return {};
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Without a list of written ranges the file grew from the front, so its size tells what is held:
  // 120 bytes of an expected 300 give {0, 120}. At 300 or more nothing is left to ask for, so the
  // file is started over.
  if (!note_->written) {
    if (size == 0 || (request_.expected_size && size >= *request_.expected_size)) return {};
    return Kept{std::nullopt, {ByteRange{0, size}}};
  }
  // With a list, the file's size says nothing about progress, as holes count too. The ranges hold
  // only while the size still equals the noted length; a single range over the whole length leaves
  // nothing to request and also starts over.
  const auto& written = *note_->written;
  const bool whole = written.ranges.size() == 1 && written.ranges.front() == ByteRange{0, written.length};
  if (size != written.length || (request_.expected_size && *request_.expected_size != size) || written.ranges.empty() || whole) {
    return {};
  }
  return Kept{written.length, written.ranges};
}

std::expected<std::uint64_t, AttemptFailure> TransferRun::download_once(const std::string& source) {
  // A URL read from a downloaded document never reaches the local disk.
  if (auto refusal = refuse_source(source, request_.is_local_source(source))) {
    return std::unexpected(AttemptFailure::failed(std::move(*refusal), false));
  }

  Kept kept = kept_bytes(source);
  std::uint64_t offset = kept.first_missing();
  std::optional<std::string> validator;
  // A validator means something only to the server that issued it, so it is not sent to a
  // different source.
  if (note_ && note_->source == source) validator = note_->validator;

  auto pending = kept.empty() ? engine_.transport->get(source) : engine_.transport->get_range(source, offset, std::nullopt, validator);
  auto answer = await_response(pending);
  if (!answer) {
    return std::unexpected(answer.error() == Interrupt::Cancelled ? AttemptFailure::cancelled() : AttemptFailure::paused());
  }
  if (!*answer) return std::unexpected(AttemptFailure::failed(answer->error().message, answer->error().retryable));
  TransportResponse response = std::move(**answer);

  const auto status = response.status;
  if (status == 416) {
    // The range was refused. Without the note the next attempt finds nothing kept and asks for the
    // whole file.
    note_.reset();
    return std::unexpected(AttemptFailure::failed("HTTP status 416", true));
  }
  if (status < 200 || status > 299) return std::unexpected(status_failure(status));
  const bool continues = status == 206 && !kept.empty();
  if (continues) {
    const auto range = content_range(response);
    // Appending is right only if the answer starts exactly at offset and belongs to a file of the
    // same length. If 100 was asked for and the range starts at 0, writing it at 100 would corrupt
    // the file.
    if (!range || range->start != offset || (kept.total && range->total && *kept.total != *range->total)) {
      note_.reset();
      const auto header = response.header("content-range");
      return std::unexpected(AttemptFailure::failed(
          fmt::format("asked for bytes from {}, received {}", offset, header ? fmt::format("Some({})", quoted(*header)) : "None"),
          true));
    }
  } else {
    // The answer is taken as the file from its start, as with a 200 to a range request, so the
    // kept bytes must not be counted or hashed.
    kept = {};
    offset = 0;
  }

  auto keep_validator = range_validator(response);
  if (continues && !keep_validator && note_) keep_validator = note_->validator;

  // A source that serves ranges could take a second connection here once the ranged download
  // exists; until then every answer streams on this one connection. Kept data with holes can
  // only come from a ranged download's note.
  if (kept.ranges.size() > 1 || (!kept.empty() && kept.ranges.front() != ByteRange{0, offset})) {
    // One stream can finish only a single run from 0 to offset. With {0, 100} and {200, 300} held
    // it cannot fill just the hole, so the note goes and the retry starts afresh.
    note_.reset();
    return std::unexpected(AttemptFailure::failed("the source no longer answers with the rest of the file", true));
  }
  return download_sequentially(source, std::move(response), offset, std::move(keep_validator));
}

std::expected<std::uint64_t, AttemptFailure> TransferRun::download_sequentially(const std::string& source,
                                                                               TransportResponse response,
                                                                               std::uint64_t offset,
                                                                               std::optional<std::string> validator) {
  auto opened = OutputFile::open(part_, offset == 0);
  if (!opened) return std::unexpected(fatal("open partial download", part_, opened.error()));
  OutputFile file = std::move(*opened);
  if (offset > 0) {
    // Cuts off whatever lies past the kept run: a 300-byte part file with only {0, 100} written
    // shrinks to 100, so its size again equals the bytes held.
    if (auto error = file.set_length(offset)) return std::unexpected(fatal("open partial download", part_, error));
    if (auto error = file.seek(offset)) return std::unexpected(fatal("open partial download", part_, error));
  }

  std::optional<ContentHasher> hasher;
  if (request_.expected_digest) {
    hasher.emplace(ContentHasher::for_digest(*request_.expected_digest));
    // The digest covers the whole file, so the kept bytes go through the hasher before the first
    // new chunk.
    if (auto error = hash_prefix(part_, offset, *hasher)) return std::unexpected(fatal("read partial download", part_, error));
  }

  // Replaced before any chunk is written, so leaving the loop early by pause, cancel or failure
  // keeps a note that matches this source. With no written ranges, kept_bytes then goes by the
  // file's size.
  note_ = Note{part_, source, validator, request_.expected_digest, std::nullopt};

  const auto announced = response.content_length;
  std::optional<std::uint64_t> total = request_.expected_size;
  // Content-Length counts only this response: 200 announced after 100 kept bytes make a total of
  // 300.
  if (!total && announced) total = saturating_add(*announced, offset);

  Body body = std::move(response).into_body();
  body.set_waker(signal_->waker());
  std::uint64_t received = 0;
  for (;;) {
    // Read before the token and the body are looked at, so wait compares against a state older
    // than both checks and a wake-up in between is not missed.
    const auto seen = signal_->generation();
    if (token_.is_cancelled()) return std::unexpected(AttemptFailure::cancelled());
    if (token_.is_paused()) return std::unexpected(AttemptFailure::paused());
    auto item = body.poll();
    if (item.state == BodyPoll::State::Pending) {
      signal_->wait(seen);
      continue;
    }
    if (item.state == BodyPoll::State::Failed) return std::unexpected(AttemptFailure::failed(item.error.message, item.error.retryable));
    if (item.state == BodyPoll::State::End) break;

    if (auto error = file.write_all(item.chunk)) return std::unexpected(fatal("write partial download", part_, error));
    if (hasher) hasher->update(item.chunk);
    engine_.budget.add_received(item.chunk.size());
    received = saturating_add(received, item.chunk.size());
    const std::uint64_t present = saturating_add(offset, received);
    std::optional<std::uint64_t> shown = total;
    // More bytes than the total would show as over 100 percent, so the total is dropped from the
    // event; the size itself is judged after the loop.
    if (shown && present > *shown) shown.reset();
    send(TransferEvent{TransferEvent::Progress{request_.id, present, shown}});
  }
  body = Body();

  if (announced && received < *announced) {
    // The note stays, so the next attempt asks only for the rest.
    return std::unexpected(
        AttemptFailure::failed(fmt::format("response ended after {} of {} bytes", received, *announced), true));
  }
  const std::uint64_t size = saturating_add(offset, received);
  if (auto checked = check(request_, announced, received, size, std::move(hasher)); !checked) {
    // Wrong bytes on disk: the next attempt starts the file afresh.
    note_.reset();
    return std::unexpected(AttemptFailure::failed(std::move(checked.error()), true));
  }
  // Synced and closed before publishing, so the destination does not get a file whose contents are
  // still waiting to be written out.
  if (auto error = file.sync()) return std::unexpected(fatal("sync partial download", part_, error));
  if (auto error = file.close()) return std::unexpected(fatal("sync partial download", part_, error));
  if (auto published = publish_temporary(part_, request_.destination); !published) {
    return std::unexpected(AttemptFailure::fatal_error(std::move(published.error())));
  }
  // Cleared only after publishing succeeded, as the note describes a part file that is now the
  // destination.
  note_.reset();
  return size;
}

}  // namespace tervane_transfer::detail
