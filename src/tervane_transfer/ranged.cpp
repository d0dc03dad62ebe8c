#include "tervane_transfer/ranged.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <tuple>
#include <utility>

#include <fmt/format.h>

#include "tervane_io/descriptor.hpp"
#include "tervane_transfer/detail/progress_gate.hpp"
#include "tervane_transfer/detail/signal.hpp"
#include "tervane_transfer/detail/stoppable_wait.hpp"

namespace tervane_transfer {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view changed_message = "the file changed on the server during the download";

std::error_code last_error() { return {errno, std::generic_category()}; }

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Whether the answer carries `validator` as its ETag or its Last-Modified.
bool same_entity(const TransportResponse& response, std::string_view validator) {
  const auto etag = response.header("etag");
  const auto modified = response.header("last-modified");
  return (etag && trimmed(*etag) == validator) || (modified && trimmed(*modified) == validator);
}

// `fresh`: nothing kept is read from the part, which starts empty as a sequential part does.
std::expected<void, AttemptFailure> allocate(const fs::path& part, std::uint64_t length, bool fresh) {
  auto file = fresh ? open_part(part, 0) : OutputFile::open(part, false);
  if (!file) return std::unexpected(AttemptFailure::file_error("open partial download", part, file.error()));
  if (auto error = file->set_length(length))
    return std::unexpected(AttemptFailure::file_error("open partial download", part, error));
  if (auto error = file->close())
    return std::unexpected(AttemptFailure::file_error("open partial download", part, error));
  // The note written next names the kept ranges: their bytes go to the disk first.
  if (auto error = tervane_io::sync_file(part))
    return std::unexpected(AttemptFailure::file_error("open partial download", part, error));
  return {};
}

// Hashes the file's written prefix while the connections fill the rest, so a verified download
// needs no second pass over the whole file at its end. It reads back what the connections
// wrote, which the page cache still holds.
class PrefixHasher {
 public:
  PrefixHasher(const fs::path& part, const ContentDigest& digest)
      : hasher_(ContentHasher::for_digest(digest)), buffer_(1 << 20) {
    auto opened = tervane_io::Descriptor::open(part, O_RDONLY);
    if (opened) {
      fd_ = std::move(*opened);
    } else {
      error_ = opened.error();
    }
  }
  PrefixHasher(const PrefixHasher&) = delete;
  PrefixHasher& operator=(const PrefixHasher&) = delete;

  // Hashes up to `most` bytes below `end`; gives whether it hashed any.
  bool advance(std::uint64_t end, std::uint64_t most) {
    std::uint64_t done = 0;
    while (!error_ && hashed_ < end && done < most) {
      const auto wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>({end - hashed_, most - done, buffer_.size()}));
      const ssize_t got = ::pread(fd_.get(), buffer_.data(), wanted, static_cast<off_t>(hashed_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error_ = got < 0 ? last_error() : std::make_error_code(std::errc::io_error);
        break;
      }
      hasher_.update(std::span(buffer_.data(), static_cast<std::size_t>(got)));
      hashed_ += static_cast<std::uint64_t>(got);
      done += static_cast<std::uint64_t>(got);
    }
    return done > 0;
  }

  const std::optional<std::error_code>& error() const { return error_; }
  ContentHasher take() && { return std::move(hasher_); }

 private:
  ContentHasher hasher_;
  tervane_io::Descriptor fd_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t hashed_ = 0;
  std::optional<std::error_code> error_;
};

// Why the connections were told to stop; decides the outcome of an incomplete download, so a
// pause that is already over by then still ends as a pause.
enum class StopReason { None, Paused, Cancelled, TaskFailed };

using TaskResult = std::expected<void, AttemptFailure>;

struct Shared {
  std::string source;
  fs::path part;
  std::string id;
  std::optional<std::string> validator;
  std::shared_ptr<const Transport> transport;
  ConnectionBudget budget;
  Events events;
  CancellationToken token;  // this download's own: stops every connection
  std::uint64_t length = 0;

  std::mutex ledger_mutex;
  Pieces pieces;
  std::atomic<bool> ranges_ignored{false};
  detail::ProgressGate progress;
  // The controller hashes the written prefix as it grows: connections wake it for each chunk.
  bool follow = false;
  // Written bytes are pushed towards the disk as they come only for a file flushed at its end.
  bool write_back = true;
  // The ledger hands pieces out front first, so the hash can follow the written prefix; the
  // primary then asks for its pieces alone, like the others, unless the source ignores ranges.
  bool in_order = false;
  // Set when an If-Range request was answered with the whole file: the source's file changed.
  std::atomic<bool> changed{false};

  // Ended tasks, collected by the controller.
  std::shared_ptr<detail::Signal> controller = std::make_shared<detail::Signal>();
  std::mutex ended_mutex;
  std::vector<std::pair<std::size_t, TaskResult>> ended;

  Shared(Pieces ledger, ConnectionBudget connections) : budget(std::move(connections)), pieces(std::move(ledger)) {}

  template <class F>
  auto ledger(F&& step) {
    std::lock_guard lock(ledger_mutex);
    return step(pieces);
  }

  void finish(std::size_t task, TaskResult result) {
    {
      std::lock_guard lock(ended_mutex);
      ended.emplace_back(task, std::move(result));
    }
    controller->notify();
  }
};

struct FirstBody {
  Body body;
  std::uint64_t offset = 0;
};

// One connection: takes pieces from the ledger and writes them into the part file until no
// work is left, the download is stopped, or (holding its own budget connection) somebody else
// waits for a connection.
class ConnectionTask {
 public:
  ConnectionTask(std::shared_ptr<Shared> shared, std::size_t number, std::optional<FirstBody> first,
                 std::optional<Connection> own)
      : shared_(std::move(shared)), number_(number), first_(std::move(first)), own_(std::move(own)) {}

  TaskResult run() {
    // A link put at the part's name since it was allocated is not written through.
    const int fd = ::open(shared_->part.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    TaskResult result;
    if (fd < 0) {
      result = std::unexpected(AttemptFailure::file_error("open partial download", shared_->part, last_error()));
    } else {
      file_ = OutputFile(fd);
      result = write_ranges();
      if (auto error = file_.close(); error && result) {
        result = std::unexpected(AttemptFailure::file_error("flush partial download", shared_->part, error));
      }
    }
    shared_->ledger([&](Pieces& pieces) { pieces.release(number_); });
    own_.reset();
    return result;
  }

 private:
  bool primary() const { return !own_.has_value(); }
  bool yields() const { return own_ && shared_->budget.waiting() > 0; }
  bool stopped() const { return shared_->token.is_cancelled(); }

  TaskResult write_ranges() {
    const auto watching = shared_->token.on_change(signal_->waker());
    for (;;) {
      if (stopped() || yields() || (own_ && shared_->ranges_ignored)) return {};
      Body body;
      std::uint64_t start = 0;
      std::uint64_t skip = 0;
      // Whether the answer runs to the end of the file, so the share may grow into what follows.
      bool runs_on = true;
      if (first_) {
        body = std::move(first_->body);
        start = first_->offset;
        first_.reset();
      } else {
        const auto piece = shared_->ledger([&](Pieces& pieces) { return pieces.take(number_); });
        if (!piece) return {};
        start = piece->start;
        std::optional<std::uint64_t> end;
        if (!primary() || (shared_->in_order && !shared_->ranges_ignored)) end = piece->end;
        runs_on = !end;
        auto pending = shared_->transport->get_range(shared_->source, start, end, shared_->validator);
        auto answer = detail::await_answer(pending, *signal_, [&] { return stopped(); });
        if (!answer) return {};
        if (!*answer)
          return std::unexpected(AttemptFailure::failed(answer->error().message, answer->error().retryable));
        TransportResponse& response = **answer;
        const auto status = response.status;
        if (status < 200 || status > 299) return std::unexpected(status_failure(status));
        if (status == 200) {
          if (response.content_length && *response.content_length != shared_->length) {
            return std::unexpected(AttemptFailure::failed(wrong_range_message(start, response), true));
          }
          if (shared_->validator && !same_entity(response, *shared_->validator)) {
            // A whole-file answer to If-Range under another validator (or none) is another file:
            // the ranges already written belong to the old one and must not be mixed with it.
            // Under the same validator the source merely ignores ranges.
            shared_->changed = true;
            return std::unexpected(AttemptFailure::failed(std::string(changed_message), true));
          }
          shared_->ranges_ignored = true;
          if (!primary()) return {};
          skip = start;
          runs_on = true;
        } else if (status == 206) {
          const auto range = content_range(response);
          if (!range || range->start != start || (range->total && *range->total != shared_->length)) {
            return std::unexpected(AttemptFailure::failed(wrong_range_message(start, response), true));
          }
          if (shared_->validator && names_another_entity(response, *shared_->validator)) {
            // A source that ignores If-Range serves the new file's bytes as readily as a 200.
            shared_->changed = true;
            return std::unexpected(AttemptFailure::failed(std::string(changed_message), true));
          }
        } else {
          return std::unexpected(AttemptFailure::failed(wrong_range_message(start, response), true));
        }
        body = std::move(response).into_body();
      }
      auto streamed = stream_share(body, start, skip, runs_on);
      body = Body();
      if (!streamed) return streamed;
      shared_->ledger([&](Pieces& pieces) { pieces.release(number_); });
      shared_->controller->notify();
    }
  }

  // Writes the body of one piece, starting at `start`, after dropping `skip` bytes; a body that
  // `runs_on` to the end of the file may grow the share into the free range after it. Success
  // when the share is used up or the task is told to stop or yield.
  TaskResult stream_share(Body& body, std::uint64_t start, std::uint64_t skip, bool runs_on) {
    body.set_waker(signal_->waker());
    // Bytes written but not yet entered as done: entered together with the next reservation, so
    // the ledger's lock is taken once per chunk, and on every way out.
    std::optional<ByteRange> unbooked;
    const auto book = [&](Pieces& pieces) {
      if (!unbooked) return std::optional<std::uint64_t>();
      const auto written = pieces.commit(unbooked->start, unbooked->end);
      unbooked.reset();
      return std::optional<std::uint64_t>(written);
    };
    const auto report = [&](std::optional<std::uint64_t> written) {
      if (written && shared_->progress.due(*written == shared_->length)) {
        shared_->events.send(TransferEvent{TransferEvent::Progress{shared_->id, *written, shared_->length}});
      }
    };
    auto result = [&]() -> TaskResult {
      std::uint64_t position = start;
      // Bytes from here on have not been handed to the disk yet (see `start_writeback`).
      std::uint64_t unflushed = start;
      for (;;) {
        if (yields()) return {};
        auto item = detail::await_chunk(body, *signal_, [&] { return stopped(); });
        if (!item) return {};
        if (item->state == BodyPoll::State::Failed) {
          return std::unexpected(AttemptFailure::failed(item->error.message, item->error.retryable));
        }
        if (item->state == BodyPoll::State::End) {
          return std::unexpected(AttemptFailure::failed("the answer ended before its range", true));
        }

        std::span<const std::uint8_t> bytes(item->chunk);
        const auto dropped = std::min<std::uint64_t>(skip, bytes.size());
        skip -= dropped;
        bytes = bytes.subspan(static_cast<std::size_t>(dropped));

        bool used_up = false;
        while (!bytes.empty()) {
          struct Grant {
            std::uint64_t offset = 0, granted = 0;
            bool last = false;
            std::optional<std::uint64_t> written;
          };
          const auto grant = shared_->ledger([&](Pieces& pieces) {
            Grant g;
            g.written = book(pieces);
            std::tie(g.offset, g.granted) = pieces.reserve(number_, bytes.size());
            if (g.granted == 0 && runs_on && pieces.extend(number_)) {
              std::tie(g.offset, g.granted) = pieces.reserve(number_, bytes.size());
            }
            g.last = g.granted == bytes.size() && pieces.left(number_) == 0 && !(runs_on && pieces.extend(number_));
            return g;
          });
          report(grant.written);
          if (grant.written && shared_->follow) shared_->controller->notify();
          if (grant.granted == 0) return {};
          if (grant.offset != position) {
            // The ledger never moves a share's start under its owner; a jump means a broken book.
            return std::unexpected(AttemptFailure::failed("download pieces went out of step", true));
          }
          const auto chunk = bytes.first(static_cast<std::size_t>(grant.granted));
          if (auto error = file_.write_all_at(chunk, grant.offset)) {
            return std::unexpected(AttemptFailure::file_error("write partial download", shared_->part, error));
          }
          unbooked = ByteRange{grant.offset, grant.offset + grant.granted};
          shared_->budget.add_received(grant.granted);
          position += grant.granted;
          if (shared_->write_back && position - unflushed >= writeback_step) {
            file_.start_writeback(unflushed, position - unflushed);
            unflushed = position;
          }
          bytes = bytes.subspan(static_cast<std::size_t>(grant.granted));
          used_up = grant.last;
        }
        body.recycle(std::move(item->chunk));
        if (used_up) return {};
      }
    }();
    if (unbooked) report(shared_->ledger(book));
    return result;
  }

 private:
  std::shared_ptr<Shared> shared_;
  std::size_t number_;
  std::optional<FirstBody> first_;
  std::optional<Connection> own_;
  OutputFile file_;
  std::shared_ptr<detail::Signal> signal_ = std::make_shared<detail::Signal>();
};

}  // namespace

std::expected<std::uint64_t, AttemptFailure> download_pieces(AttemptContext& context, const std::string& source,
                                                             Handover handover) {
  const TransferEngine& engine = context.engine;
  const TransferRequest& request = context.request;
  const std::uint64_t total = handover.total;

  if (auto allocated = allocate(context.part, total, handover.plan.written.empty()); !allocated)
    return std::unexpected(std::move(allocated.error()));

  Note note{context.part, source, handover.plan.validator, request.expected_digest,
            Written{handover.plan.written, total}};
  if (context.engine.partials()) context.engine.partials()->write(request.destination, note);
  context.note = note;

  Pieces ledger(total, handover.plan.written, engine.options().piece_size);
  // A digest is hashed as the written prefix grows. Handed out in halves, the prefix would grow
  // only with the first connection's share, leaving most of the file to hash at the end.
  const bool in_order = request.expected_digest && engine.options().ordered_piece_size > 0;
  if (in_order) ledger.fill_in_order(engine.options().ordered_piece_size);
  auto shared = std::make_shared<Shared>(std::move(ledger), engine.budget);
  shared->in_order = in_order;
  if (!shared->pieces.claim(0, handover.offset)) {
    context.note.reset();
    return std::unexpected(AttemptFailure::failed(fmt::format("nothing is missing at byte {}", handover.offset), true));
  }
  shared->source = source;
  shared->part = context.part;
  shared->id = request.id;
  shared->validator = handover.plan.validator;
  shared->transport = engine.transport;
  shared->events = engine.events;
  shared->length = total;

  std::optional<PrefixHasher> follower;
  if (request.expected_digest) follower.emplace(context.part, *request.expected_digest);
  shared->follow = follower.has_value();
  shared->write_back = !request.expected_digest;
  // Hashes a bounded step of the written prefix, so cancellations and ended tasks are still
  // looked at between steps; true when it hashed anything.
  const auto follow = [&] {
    if (!follower || follower->error()) return false;
    const auto end = shared->ledger([](Pieces& pieces) {
      const auto& done = pieces.done();
      return !done.empty() && done.front().start == 0 ? done.front().end : std::uint64_t{0};
    });
    return follower->advance(end, std::uint64_t{16} << 20);
  };

  std::size_t next_number = 0;
  std::size_t running = 0;
  bool primary_running = false;
  std::optional<std::size_t> primary_number;

  StopReason reason = StopReason::None;
  std::optional<AttemptFailure> failure;
  const auto stop_all = [&](StopReason why) {
    if (reason == StopReason::None) reason = why;
    shared->token.cancel();
  };

  // Gives false when the executor could not run the task. A task reports its end through
  // `Shared::finish` as its last step; what it still holds then is shared, so the download can
  // return before the executor's thread has let go of it.
  const auto start_task = [&](std::optional<FirstBody> first, std::optional<Connection> own) {
    const std::size_t number = next_number;
    const bool is_primary = !own.has_value();
    auto job = [shared, number, first = std::make_shared<std::optional<FirstBody>>(std::move(first)),
                own = std::make_shared<std::optional<Connection>>(std::move(own))]() mutable {
      TaskResult result;
      try {
        ConnectionTask task(shared, number, std::move(*first), std::move(*own));
        result = task.run();
      } catch (const std::exception& error) {
        result =
            std::unexpected(AttemptFailure::failed(fmt::format("download connection failed: {}", error.what()), true));
      } catch (...) {
        result = std::unexpected(AttemptFailure::failed("download connection failed: unknown error", true));
      }
      shared->finish(number, std::move(result));
    };
    if (!engine.executor().start(std::move(job))) {
      // An extra connection is simply not added (its budget place goes back with the job);
      // without a primary nobody would fetch the free ranges, so that stops the download.
      if (is_primary) {
        if (!failure) failure = AttemptFailure::failed("download connection failed: no thread to run it", true);
        stop_all(StopReason::TaskFailed);
      }
      return false;
    }
    ++next_number;
    ++running;
    if (is_primary) {
      primary_running = true;
      primary_number = number;
    }
    return true;
  };

  start_task(FirstBody{std::move(handover.body), handover.offset}, std::nullopt);
  if (handover.spare) start_task(std::nullopt, std::move(handover.spare));

  const auto watching = context.token.on_change(shared->controller->waker());
  const auto period = engine.options().connection_period;
  std::optional<std::size_t> reported;
  auto next_look = Clock::now();

  while (running > 0) {
    if (reported != running) {
      engine.events.send(TransferEvent{TransferEvent::Connections{request.id, running}});
      reported = running;
    }
    const auto seen = shared->controller->generation();
    if (!shared->token.is_cancelled() && (context.token.is_cancelled() || context.token.is_paused())) {
      stop_all(context.token.is_cancelled() ? StopReason::Cancelled : StopReason::Paused);
      continue;
    }
    std::optional<std::pair<std::size_t, TaskResult>> ended;
    {
      std::lock_guard lock(shared->ended_mutex);
      if (!shared->ended.empty()) {
        ended = std::move(shared->ended.front());
        shared->ended.erase(shared->ended.begin());
      }
    }
    if (ended) {
      auto& [number, result] = *ended;
      --running;
      if (primary_number == number) primary_running = false;
      if (!result) {
        if (!failure) failure = std::move(result.error());
        stop_all(StopReason::TaskFailed);
      }
    } else if (Clock::now() >= next_look) {
      next_look = Clock::now() + period;
      while (!shared->token.is_cancelled() && !shared->ranges_ignored &&
             running < engine.options().max_connections_per_file &&
             shared->ledger([](Pieces& pieces) { return pieces.has_work(); })) {
        auto connection = engine.budget.try_acquire();
        if (!connection || !start_task(std::nullopt, std::move(connection))) break;
      }
    } else {
      if (follow()) continue;
      shared->controller->wait(seen, next_look);
      continue;
    }
    if (!primary_running && !shared->token.is_cancelled() &&
        shared->ledger([](Pieces& pieces) { return !pieces.free().empty(); })) {
      start_task(std::nullopt, std::nullopt);
    }
    // Without a period the connections are looked at on every wake-up (a piece done, a task
    // ended) instead of on a clock.
    if (!ended && period.count() == 0 && running > 0 && !follow()) shared->controller->wait(seen);
  }

  const auto written = shared->ledger([](Pieces& pieces) { return pieces.done(); });
  note.written = Written{written, total};
  if (shared->changed) {
    // The ranges written so far belong to the old file: the next attempt starts afresh rather
    // than mixing two versions, even when the other connections happened to finish the rest.
    context.note.reset();
    if (context.engine.partials()) context.engine.partials()->remove(request.destination);
    // The next attempt on this source reads it whole on one connection: asking for ranges again
    // would meet the same answer.
    if (context.sequential_sources) context.sequential_sources->push_back(source);
    return std::unexpected(failure ? std::move(*failure) : AttemptFailure::failed(std::string(changed_message), true));
  }
  const bool complete = written.size() == 1 && written.front() == ByteRange{0, total};
  if (!complete) {
    // The next start trusts the ranges a stored note names and fetches them no more, so their
    // bytes reach the disk before the note does: after a power cut a note ahead of its data
    // would vouch for zeros. A digest does not make this safe: a later request of the same
    // source without one resumes from the note too. Unflushed, this attempt's ranges go
    // unrecorded and the note from its start stands.
    const auto& partials = context.engine.partials();
    if (!partials || !tervane_io::sync_file(context.part)) {
      if (partials) partials->write(request.destination, note);
      context.note = note;
    }
    if (failure) return std::unexpected(std::move(*failure));
    if (context.token.is_cancelled() || reason == StopReason::Cancelled)
      return std::unexpected(AttemptFailure::cancelled());
    if (reason == StopReason::Paused || context.token.is_paused()) return std::unexpected(AttemptFailure::paused());
    return std::unexpected(AttemptFailure::failed("connections ended before the file was complete", true));
  }

  // The whole file is there: check it as one. Only a file without a digest is flushed first
  // (see `download_sequentially`: a digest is verified again at every later use).
  if (!request.expected_digest) {
    auto file = OutputFile::open(context.part, false);
    if (!file) return std::unexpected(AttemptFailure::file_error("open partial download", context.part, file.error()));
    if (auto error = file->sync())
      return std::unexpected(AttemptFailure::file_error("sync partial download", context.part, error));
    if (auto error = file->close())
      return std::unexpected(AttemptFailure::file_error("sync partial download", context.part, error));
  }
  const auto reject = [&](std::string message) {
    context.note.reset();
    if (context.engine.partials()) context.engine.partials()->remove(request.destination);
    return std::unexpected(AttemptFailure::failed(std::move(message), true));
  };
  if (request.expected_size && *request.expected_size != total) {
    return reject(fmt::format("file size was {}, expected {}", total, *request.expected_size));
  }
  if (request.expected_digest) {
    follower->advance(total, total);
    if (const auto& error = follower->error())
      return std::unexpected(AttemptFailure::file_error("read partial download", context.part, *error));
    if (auto verified = verify_digest(request, std::move(*follower).take()); !verified) {
      return reject(std::move(verified.error()));
    }
  }
  if (auto published = publish_temporary(context.part, request.destination); !published) {
    return std::unexpected(AttemptFailure::fatal_error(std::move(published.error())));
  }
  context.note.reset();
  return total;
}

}  // namespace tervane_transfer
