#include "tervane_transfer/download_attempt.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_text/quoting.hpp"
#include "tervane_transfer/detail/background_hasher.hpp"
#include "tervane_transfer/detail/progress_gate.hpp"
#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/detail/stoppable_wait.hpp"
#include "tervane_transfer/ranged.hpp"
#include "tervane_transfer/sources.hpp"

namespace tervane_transfer {
namespace fs = std::filesystem;

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// From this size on a body with a digest is hashed on a thread of its own: below it the hand-over
// would cost more than the hashing it moves.
constexpr std::uint64_t background_hash_size = 4 * 1024 * 1024;

// Hashes what the transport wrote into the part file, following it as it grows: the bytes are
// read back from the page cache, which holds them still, so they never pass between threads in
// memory of ours.
class WrittenHasher {
 public:
  // Over `file` itself where it can be read, else over a reading descriptor of the same file;
  // nothing when neither can be had.
  static std::optional<WrittenHasher> over(const OutputFile& file, std::uint64_t start) {
    const int fd = file.descriptor();
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return WrittenHasher(fd, tervane_io::Descriptor(), start);
    auto reading = tervane_io::Descriptor::open(fmt::format("/proc/self/fd/{}", fd), O_RDONLY);
    if (!reading) return std::nullopt;
    const int own = reading->get();
    return WrittenHasher(own, std::move(*reading), start);
  }

  // Hashes up to `most` bytes below `end`; gives the read's failure, if any.
  std::error_code advance(ContentHasher& hasher, std::uint64_t end, std::uint64_t most) {
    std::uint64_t done = 0;
    while (hashed_ < end && done < most) {
      const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>({end - hashed_, most - done, buffer_.size()}));
      const ssize_t got = ::pread(fd_, buffer_.data(), wanted, static_cast<off_t>(hashed_));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return tervane_io::last_error();
      if (got == 0) return std::make_error_code(std::errc::io_error);
      hasher.update(std::span(buffer_.data(), static_cast<std::size_t>(got)));
      hashed_ += static_cast<std::uint64_t>(got);
      done += static_cast<std::uint64_t>(got);
    }
    return {};
  }

  std::uint64_t hashed() const { return hashed_; }

 private:
  // A buffer the processor's cache holds between the read and the hash.
  static constexpr std::size_t buffer_size = 256 * 1024;

  WrittenHasher(int fd, tervane_io::Descriptor own, std::uint64_t start)
      : fd_(fd), own_(std::move(own)), hashed_(start), buffer_(buffer_size) {}

  int fd_;
  tervane_io::Descriptor own_;
  std::uint64_t hashed_;
  std::vector<std::uint8_t> buffer_;
};

AttemptFailure interrupted(const CancellationToken& token) {
  return token.is_cancelled() ? AttemptFailure::cancelled() : AttemptFailure::paused();
}

// The transfer's signal, or a new one that `watching` subscribes to the token.
std::shared_ptr<detail::Signal> attempt_signal(const AttemptContext& context, tervane_runtime::Subscription& watching) {
  if (context.signal) return context.signal;
  auto signal = std::make_shared<detail::Signal>();
  watching = context.token.on_change(signal->waker());
  return signal;
}

bool serves_ranges(const TransportResponse& response) {
  if (response.status == 206) return true;
  auto header = response.header("accept-ranges");
  if (!header) return false;
  std::string_view value = *header;
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  if (value.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) != "bytes"[i]) return false;
  }
  return true;
}

// The last byte of "bytes {first}-{last}/{total}", which `content_range` leaves unread.
std::optional<std::uint64_t> last_byte(const TransportResponse& response) {
  auto header = response.header("content-range");
  if (!header) return std::nullopt;
  std::string_view value = *header;
  const auto hyphen = value.find('-');
  const auto slash = value.find('/');
  if (hyphen == std::string_view::npos || slash == std::string_view::npos || slash < hyphen) return std::nullopt;
  auto text = value.substr(hyphen + 1, slash - hyphen - 1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (number > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return number;
}

// A 206 to a plain request stands for the whole file only when it says it is: from byte 0 to
// the last byte of a known total.
bool partial_answer_is_whole_file(const TransportResponse& response) {
  const auto range = content_range(response);
  if (!range || range->start != 0 || !range->total || *range->total == 0) return false;
  if (response.content_length && *response.content_length != *range->total) return false;
  const auto last = last_byte(response);
  return last && *last + 1 == *range->total;
}

// A resumed answer must run to the end of the file its range names: a shorter slice (a server
// that caps the ranges it serves) or the rest of a file that has since changed its length would
// be published as the whole file.
bool reaches_its_total(const TransportResponse& response, std::uint64_t offset, const ContentRange& range) {
  if (!range.total) return true;
  if (response.content_length && saturating_add(offset, *response.content_length) != *range.total) return false;
  const auto last = last_byte(response);
  return !last || saturating_add(*last, 1) == *range.total;
}

// A download with nothing to check it by may not grow without end: an endless body would fill
// the disk and then be published.
std::optional<std::uint64_t> ceiling_of(const TransferRequest& request, const TransferEngine& engine) {
  if (request.expected_size || request.expected_digest) return std::nullopt;
  return engine.options().limits.unchecked_ceiling;
}

std::string over_ceiling(std::uint64_t ceiling) {
  return fmt::format("the file is larger than {} bytes, the most a download without a size or a digest may have",
                     ceiling);
}

// A spare connection is taken only where a file may have more than one: the pieces start every
// spare they are handed, so under a cap of one the first answer and the spare would fetch and
// write the file side by side.
bool shares_connections(const TransferEngine& engine) { return engine.options().max_connections_per_file > 1; }

}  // namespace

std::string wrong_range_message(std::uint64_t start, const TransportResponse& response) {
  const auto header = response.header("content-range");
  if (!header) return fmt::format("asked for bytes from {}, received None", start);
  return fmt::format("asked for bytes from {}, received Some({})", start, tervane_text::quoted(*header));
}

Kept kept_bytes(const std::optional<Note>& note, const fs::path& part, const TransferRequest& request,
                const std::string& source) {
  if (!note || !note->continues(source, request.expected_digest)) return {};
  // Only a file of our own is resumed from: not what a link at the part's name leads to, nor a
  // file that has another name too.
  struct stat info {};
  if (::lstat(part.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) return {};
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (!note->written) {
    if (size == 0 || (request.expected_size && size >= *request.expected_size)) return {};
    return Kept{std::nullopt, {ByteRange{0, size}}};
  }
  const auto& written = *note->written;
  const bool whole = written.ranges.size() == 1 && written.ranges.front() == ByteRange{0, written.length};
  if (size != written.length || (request.expected_size && *request.expected_size != size) || written.ranges.empty() ||
      whole) {
    return {};
  }
  return Kept{written.length, written.ranges};
}

std::expected<OutputFile, std::error_code> open_part(const fs::path& part, std::uint64_t offset) {
  // A fresh start owes nothing to what is at the part's name (something else writes the
  // destination's folder): a link of either kind, or a FIFO, is replaced, never written through.
  if (offset == 0) {
    // A folder there fails as opening it would; a missing folder is made by the creation.
    if (::unlink(part.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
      return std::unexpected(tervane_io::last_error());
    return OutputFile::create_new(part);
  }
  auto file = OutputFile::open(part, false);
  if (!file) return file;
  if (auto error = file->set_length(offset)) return std::unexpected(error);
  if (auto error = file->seek(offset)) return std::unexpected(error);
  return file;
}

std::expected<std::uint64_t, AttemptFailure> download_once(AttemptContext& context, const std::string& source) {
  const TransferRequest& request = context.request;
  const TransferEngine& engine = context.engine;
  // A URL read from a downloaded document never reaches the local disk.
  if (auto refusal = refuse_source(source, request.is_local_source(source))) {
    return std::unexpected(AttemptFailure::failed(std::move(*refusal), false));
  }

  Kept kept = kept_bytes(context.note, context.part, request, source);
  std::uint64_t offset = kept.first_missing();
  auto has_gaps = [&] {
    return kept.ranges.size() > 1 || (kept.ranges.size() == 1 && kept.ranges.front() != ByteRange{0, offset});
  };
  std::optional<std::string> validator;
  if (context.note && context.note->source == source) validator = context.note->validator;

  tervane_runtime::Subscription watching;
  const auto signal = attempt_signal(context, watching);
  const auto stop = [&] { return context.token.is_cancelled() || context.token.is_paused(); };

  auto pending = kept.empty() ? engine.transport->get(source)
                              : engine.transport->get_range(source, offset, std::nullopt, validator);
  auto answer = detail::await_answer(pending, *signal, stop);
  if (!answer) return std::unexpected(interrupted(context.token));
  if (!*answer) return std::unexpected(AttemptFailure::failed(answer->error().message, answer->error().retryable));
  TransportResponse response = std::move(**answer);

  const auto status = response.status;
  if (status == 416) {
    context.note.reset();
    return std::unexpected(AttemptFailure::failed("HTTP status 416", true));
  }
  if (status < 200 || status > 299) return std::unexpected(status_failure(status));
  const bool continues = status == 206 && !kept.empty();
  if (continues) {
    const auto range = content_range(response);
    if (!range || range->start != offset || (kept.total && range->total && *kept.total != *range->total) ||
        !reaches_its_total(response, offset, *range)) {
      context.note.reset();
      return std::unexpected(AttemptFailure::failed(wrong_range_message(offset, response), true));
    }
    if (validator && names_another_entity(response, *validator)) {
      // The rest of another file: joined to the kept bytes it would make a file nobody served.
      context.note.reset();
      return std::unexpected(AttemptFailure::failed("the file changed on the server since its part was written", true));
    }
  } else {
    if (status == 206 && !partial_answer_is_whole_file(response)) {
      // A slice we did not ask for would be published as the whole file.
      return std::unexpected(AttemptFailure::failed(wrong_range_message(0, response), true));
    }
    kept = {};
    offset = 0;
  }

  auto keep_validator = range_validator(response);
  if (continues && !keep_validator && context.note) keep_validator = context.note->validator;

  std::optional<std::uint64_t> total = request.expected_size;
  if (!total && response.content_length) total = saturating_add(*response.content_length, offset);
  if (const auto ceiling = ceiling_of(request, engine); ceiling && total && *total > *ceiling) {
    context.note.reset();
    return std::unexpected(AttemptFailure::failed(over_ceiling(*ceiling), false));
  }

  const bool sequential_only =
      context.sequential_sources && std::find(context.sequential_sources->begin(), context.sequential_sources->end(),
                                              source) != context.sequential_sources->end();
  const bool usable = !sequential_only && serves_ranges(response) && total &&
                      (!response.content_length || saturating_add(offset, *response.content_length) == *total);
  if (!usable) {
    if (has_gaps()) {
      context.note.reset();
      return std::unexpected(AttemptFailure::failed("the source no longer answers with the rest of the file", true));
    }
    return download_sequentially(context, source, std::move(response), offset, std::move(keep_validator), total, false);
  }

  std::uint64_t kept_length = 0;
  for (const auto& range : kept.ranges) kept_length += range.length();
  const std::uint64_t remaining = *total > kept_length ? *total - kept_length : 0;
  std::optional<Connection> spare;
  if (shares_connections(engine) && remaining >= engine.options().parallel_threshold)
    spare = engine.budget.try_acquire();
  if (has_gaps() || spare) {
    if (context.part_named) *context.part_named = true;
    return download_pieces(context, source,
                           Handover{std::move(response).into_body(), offset,
                                    RangedPlan{kept.ranges, std::move(keep_validator)}, *total, std::move(spare)});
  }
  return download_sequentially(context, source, std::move(response), offset, std::move(keep_validator), total, true);
}

std::expected<std::uint64_t, AttemptFailure> download_sequentially(AttemptContext& context, const std::string& source,
                                                                   TransportResponse response, std::uint64_t offset,
                                                                   std::optional<std::string> validator,
                                                                   std::optional<std::uint64_t> total,
                                                                   bool switch_allowed) {
  const TransferRequest& request = context.request;
  const TransferEngine& engine = context.engine;
  const fs::path& part = context.part;

  // With no store of notes nothing of a fresh download outlives the transfer but the published
  // file: its bytes go to an unnamed file, which gets a name only if they must outlive the
  // attempt. Not when the ranged download may take over, which reopens the part by its name.
  const bool may_switch =
      switch_allowed && shares_connections(engine) && total && *total >= engine.options().parallel_threshold;
  std::optional<OutputFile> unnamed;
  if (offset == 0 && !engine.partials() && !may_switch) unnamed = create_unnamed_file(part);
  const bool named = !unnamed;
  OutputFile file;
  if (unnamed) {
    file = std::move(*unnamed);
  } else {
    if (context.part_named) *context.part_named = true;
    auto opened = open_part(part, offset);
    if (!opened) return std::unexpected(AttemptFailure::file_error("open partial download", part, opened.error()));
    file = std::move(*opened);
  }
  // The bytes stay for a later attempt under the part's name; a part that cannot be had is not
  // resumed from.
  const auto keep_part = [&] {
    if (named) return;
    if (context.part_named) *context.part_named = true;
    if (name_unnamed_file(file, part)) context.note.reset();
  };

  std::optional<ContentHasher> hasher;
  if (request.expected_digest) {
    hasher.emplace(ContentHasher::for_digest(*request.expected_digest));
    if (auto error = hash_prefix(part, offset, *hasher))
      return std::unexpected(AttemptFailure::file_error("read partial download", part, error));
  }

  Note note{part, source, validator, request.expected_digest, std::nullopt};
  if (context.engine.partials()) context.engine.partials()->write(request.destination, note);
  context.note = std::move(note);

  const auto announced = response.content_length;
  tervane_runtime::Subscription watching;
  const auto signal = attempt_signal(context, watching);
  Body body = std::move(response).into_body();
  body.set_waker(signal->waker());
  const auto ceiling = ceiling_of(request, engine);
  // A large body that stays on this connection is written into the file by the transport as it
  // arrives, and hashed here from the file behind it: no copy of its bytes, no hand-over.
  std::optional<WrittenHasher> reader;
  bool through = false;
  if (!may_switch && total && *total >= offset + background_hash_size) {
    if (hasher) reader = WrittenHasher::over(file, offset);
    if (!hasher || reader) {
      std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
      if (request.expected_size) most = std::min(most, *request.expected_size);
      if (ceiling) most = std::min(most, *ceiling);
      through = body.write_through(file.descriptor(), offset, most > offset ? most - offset : 0);
    }
  }
  // Else a large body is hashed on another thread while this one receives and writes the next
  // bytes.
  std::unique_ptr<detail::BackgroundHasher> behind;
  if (!through && hasher && total && *total >= offset + background_hash_size)
    behind = detail::BackgroundHasher::start(engine.executor(), hasher, signal->waker());
  std::vector<Bytes> hashed;

  std::uint64_t received = 0;
  // Bytes from here on have not been handed to the disk yet (see `start_writeback`).
  std::uint64_t unflushed = offset;
  std::optional<Connection> spare;
  const auto period = engine.options().connection_period;
  auto switch_clock = std::chrono::steady_clock::now();
  detail::ProgressGate progress;
  std::optional<std::uint64_t> reported;
  const auto report = [&](std::uint64_t present) {
    std::optional<std::uint64_t> shown = total;
    if (shown && present > *shown) shown.reset();
    engine.events.send(TransferEvent{TransferEvent::Progress{request.id, present, shown}});
    reported = present;
  };
  std::optional<AttemptFailure> failure;
  bool oversized = false;
  bool past_ceiling = false;
  // Past the expected size the file is wrong whatever follows, and a body without end would
  // fill the disk.
  const auto past_limits = [&](std::uint64_t present) {
    if (request.expected_size && present > *request.expected_size) {
      oversized = true;
    } else if (ceiling && present > *ceiling) {
      past_ceiling = true;
    } else {
      return false;
    }
    return true;
  };
  const auto stop = [&] { return context.token.is_cancelled() || context.token.is_paused(); };
  // Hashed between looks at the body, so a stop is still seen within milliseconds.
  constexpr std::uint64_t hash_step = std::uint64_t{8} << 20;
  while (through) {
    const auto seen = signal->generation();
    if (stop()) {
      failure = interrupted(context.token);
      break;
    }
    const BodyPoll item = body.poll();
    const bool grew = item.written > received;
    if (grew) {
      engine.budget.add_received(item.written - received);
      received = item.written;
    }
    const std::uint64_t present = saturating_add(offset, received);
    if (!request.expected_digest && present - unflushed >= writeback_step) {
      file.start_writeback(unflushed, present - unflushed);
      unflushed = present;
    }
    bool behind_written = false;
    if (reader) {
      if (auto error = reader->advance(*hasher, present, hash_step))
        return std::unexpected(AttemptFailure::file_error("read partial download", part, error));
      behind_written = reader->hashed() < present;
    }
    if (grew && progress.due(total && present == *total)) report(present);
    if (past_limits(present)) break;
    if (item.state == BodyPoll::State::Failed) {
      if (item.write_error)
        return std::unexpected(AttemptFailure::file_error("write partial download", part, item.write_error));
      failure = AttemptFailure::failed(item.error.message, item.error.retryable);
      break;
    }
    if (item.state == BodyPoll::State::End && !behind_written) break;
    if (!behind_written) signal->wait(seen);
  }
  // Nothing more is written into the file once the body is dropped.
  if (through) body = Body();
  while (!through) {
    auto item = detail::await_chunk(body, *signal, stop);
    if (!item) {
      failure = interrupted(context.token);
      break;
    }
    if (item->state == BodyPoll::State::Failed) {
      failure = AttemptFailure::failed(item->error.message, item->error.retryable);
      break;
    }
    if (item->state == BodyPoll::State::End) break;

    if (item->chunk.empty()) continue;
    if (auto error = file.write_all(item->chunk))
      return std::unexpected(AttemptFailure::file_error("write partial download", part, error));
    const std::size_t length = item->chunk.size();
    engine.budget.add_received(length);
    received = saturating_add(received, length);
    if (behind) {
      if (!behind->wait_for_room(*signal, stop)) {
        failure = interrupted(context.token);
        break;
      }
      behind->add(std::move(item->chunk));
      behind->take_hashed(hashed);
      for (Bytes& done : hashed) body.recycle(std::move(done));
      hashed.clear();
    } else {
      if (hasher) hasher->update(item->chunk);
      body.recycle(std::move(item->chunk));
    }
    const std::uint64_t present = saturating_add(offset, received);
    // Only a file flushed at its end gains from having its bytes on their way early.
    if (!request.expected_digest && present - unflushed >= writeback_step) {
      file.start_writeback(unflushed, present - unflushed);
      unflushed = present;
    }
    if (progress.due(total && present == *total)) report(present);
    if (past_limits(present)) break;

    if (may_switch && std::chrono::steady_clock::now() - switch_clock >= period) {
      switch_clock = std::chrono::steady_clock::now();
      const std::uint64_t missing = *total > present ? *total - present : 0;
      if (missing >= engine.options().parallel_threshold) {
        spare = engine.budget.try_acquire();
        if (spare) break;
      }
    }
  }

  // The last figure always goes out, however the body ended.
  if (received > 0 && reported != saturating_add(offset, received)) report(saturating_add(offset, received));
  // Writes go straight to the descriptor: there is nothing buffered to flush before a close.
  if (failure) {
    keep_part();
    return std::unexpected(std::move(*failure));
  }

  if (spare) {
    if (auto error = file.close())
      return std::unexpected(AttemptFailure::file_error("flush partial download", part, error));
    const std::uint64_t present = saturating_add(offset, received);
    std::vector<ByteRange> written;
    if (present > 0) written.push_back({0, present});
    std::optional<std::string> note_validator = context.note ? context.note->validator : std::nullopt;
    return download_pieces(context, source,
                           Handover{std::move(body), present, RangedPlan{std::move(written), std::move(note_validator)},
                                    *total, std::move(spare)});
  }
  body = Body();
  if (behind) hasher = behind->finish(*signal);

  const std::uint64_t size = saturating_add(offset, received);
  if (past_ceiling) {
    // Like a file over its expected size: its bytes are not kept for another attempt.
    context.note.reset();
    return std::unexpected(AttemptFailure::failed(over_ceiling(*ceiling), false));
  }
  if (oversized) {
    context.note.reset();
    return std::unexpected(AttemptFailure::failed(check(request, std::nullopt, received, size, {}).error(), true));
  }
  if (announced && received < *announced) {
    // The note stays, so the next attempt asks only for the rest.
    keep_part();
    return std::unexpected(
        AttemptFailure::failed(fmt::format("response ended after {} of {} bytes", received, *announced), true));
  }
  if (auto checked = check(request, announced, received, size, std::move(hasher)); !checked) {
    // Wrong bytes on disk: the next attempt starts the file afresh.
    context.note.reset();
    return std::unexpected(AttemptFailure::failed(std::move(checked.error()), true));
  }
  // Durability by verification: a file with a digest is published without a data flush, since
  // every later use verifies it and a file torn by a power cut is then fetched again. Without a
  // digest nothing would notice, so its bytes reach the disk before the rename.
  if (!request.expected_digest) {
    if (auto error = file.sync())
      return std::unexpected(AttemptFailure::file_error("sync partial download", part, error));
  }
  if (!named) {
    if (auto published = publish_unnamed_file(std::move(file), part, request.destination, "sync partial download");
        !published) {
      return std::unexpected(AttemptFailure::fatal_error(std::move(published.error())));
    }
    // What an earlier attempt left under the part's name would otherwise stay: a named download
    // renames its part away.
    if (!context.part_named || *context.part_named) ::unlink(part.c_str());
    context.note.reset();
    return size;
  }
  if (auto error = file.close())
    return std::unexpected(AttemptFailure::file_error("sync partial download", part, error));
  if (auto published = publish_temporary(part, request.destination); !published) {
    return std::unexpected(AttemptFailure::fatal_error(std::move(published.error())));
  }
  context.note.reset();
  return size;
}

}  // namespace tervane_transfer
