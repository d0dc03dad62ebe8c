#include "tervane_transfer/http_transport.hpp"

#include <pthread.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tervane_runtime/thread_annotations.hpp"
#include "tervane_text/utf8.hpp"
#include "tervane_transfer/detail/curl_library.hpp"
#include "tervane_transfer/error_text.hpp"
#include "tervane_transfer/url.hpp"

namespace tervane_transfer {
namespace detail {
namespace {

// Everything below runs once the driver exists, so once the library was loaded.
const CurlLibrary& curl() { return loaded_curl(); }

constexpr long maximum_redirects = 10;
constexpr long maximum_idle_connections = 64;

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool printable_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 0x20 && b <= 0x7E);
  });
}

// Time-outs and failures to connect are worth another try; anything else the server or the
// request did is not.
bool retryable(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR: return true;
    default: return false;
  }
}

using Clock = std::chrono::steady_clock;

std::string duration_text(std::chrono::milliseconds span) {
  if (span.count() % 1000 == 0) return fmt::format("{} s", span.count() / 1000);
  return fmt::format("{} ms", span.count());
}

std::string curl_message(CURLcode code, const char* detail) {
  return error_text::with_causes({curl().easy_strerror(code), detail});
}

// curl takes its receive buffer from malloc when a transfer starts and frees it when the
// transfer ends. Freed at the top of the heap, half a megabyte goes back to the kernel, and the
// next transfer faults the pages in again: about a tenth of a small file's CPU. Blocks that large
// are kept for the next transfer instead, about one per connection of a budget.
struct LargeBlocks {
  static constexpr std::size_t smallest = std::size_t{128} << 10;
  static constexpr std::size_t kept = 16;

  std::mutex mutex;
  std::array<void*, kept> blocks{};  // guarded by mutex, the first `count` in use
  std::size_t count = 0;             // guarded by mutex
};

// Never destroyed: curl may free a block while the program's statics are torn down.
LargeBlocks& large_blocks() {
  static auto* const blocks = new LargeBlocks;
  return *blocks;
}

#if defined(__GLIBC__)
void* curl_allocate(std::size_t size) {
  if (size >= LargeBlocks::smallest) {
    auto& stash = large_blocks();
    std::lock_guard lock(stash.mutex);
    for (std::size_t i = 0; i < stash.count; ++i) {
      const std::size_t usable = malloc_usable_size(stash.blocks[i]);
      // Not a block much larger than asked for, which a smaller request would hold on to.
      if (usable >= size && usable / 2 <= size) {
        void* block = stash.blocks[i];
        stash.blocks[i] = stash.blocks[--stash.count];
        return block;
      }
    }
  }
  return std::malloc(size);
}

void curl_release(void* block) {
  if (block && malloc_usable_size(block) >= LargeBlocks::smallest) {
    auto& stash = large_blocks();
    std::lock_guard lock(stash.mutex);
    if (stash.count < LargeBlocks::kept) {
      stash.blocks[stash.count++] = block;
      return;
    }
  }
  std::free(block);
}
#else
void* curl_allocate(std::size_t size) { return std::malloc(size); }
void curl_release(void* block) { std::free(block); }
#endif

void* curl_reallocate(void* block, std::size_t size) { return std::realloc(block, size); }
char* curl_duplicate(const char* text) { return ::strdup(text); }
void* curl_allocate_zeroed(std::size_t count, std::size_t size) { return std::calloc(count, size); }

}  // namespace

// What every request of a transport shares. TLS sessions (each request has its own easy handle,
// whose own cache would die with it), so a connection opened after another one resumes its
// session instead of a full handshake. And the easy handles and body buffers of finished
// requests, used again: a fresh handle allocates its receive buffer (half a megabyte) and the
// pages it touches anew, and a fresh buffer for every piece of a body makes the allocator grow
// and trim its heap, about as much CPU per small file as the rest of its download. Handles and
// buffers are taken and given back on any thread, hence the locks.
class Share {
 public:
  Share() : share_(curl().share_init()) {
    if (!share_) return;
    curl().share_setopt(share_, CURLSHOPT_LOCKFUNC, lock);
    curl().share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock);
    curl().share_setopt(share_, CURLSHOPT_USERDATA, this);
    curl().share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Share() {
    // The handles refer to the share: they go first.
    for (CURL* handle : handles_) curl().easy_cleanup(handle);
    if (share_) curl().share_cleanup(share_);
  }
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;

  CURLSH* get() const { return share_; }

  // A handle with every option at its default; null when curl cannot make one.
  CURL* take_handle() {
    {
      std::lock_guard lock(pool_mutex_);
      if (!handles_.empty()) {
        CURL* handle = handles_.back();
        handles_.pop_back();
        return handle;
      }
    }
    return curl().easy_init();
  }

  // Only a handle that no multi handle holds. Its options go back to their defaults here, so a
  // handle in the pool points at nothing of the request that used it.
  void give_back_handle(CURL* handle) {
    curl().easy_reset(handle);
    {
      std::lock_guard lock(pool_mutex_);
      if (handles_.size() < kept_handles) {
        handles_.push_back(handle);
        return;
      }
    }
    curl().easy_cleanup(handle);
  }

  Bytes take_buffer() {
    std::lock_guard lock(pool_mutex_);
    if (buffers_.empty()) return {};
    Bytes buffer = std::move(buffers_.back());
    buffers_.pop_back();
    buffered_bytes_ -= buffer.capacity();
    return buffer;
  }

  void give_back_buffers(std::vector<Bytes>& buffers) {
    std::lock_guard lock(pool_mutex_);
    for (auto& buffer : buffers) {
      if (buffers_.size() >= kept_buffers || buffered_bytes_ + buffer.capacity() > kept_buffer_bytes) break;
      buffered_bytes_ += buffer.capacity();
      buffers_.push_back(std::move(buffer));
    }
    buffers.clear();
  }

 private:
  // Enough for a full budget of connections to a few hosts, as the idle connections.
  static constexpr std::size_t kept_handles = 64;
  static constexpr std::size_t kept_buffers = 256;
  static constexpr std::size_t kept_buffer_bytes = std::size_t{16} << 20;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Share*>(user)->mutex_for(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) { static_cast<Share*>(user)->mutex_for(data).unlock(); }
  std::mutex& mutex_for(curl_lock_data data) {
    const auto index = static_cast<std::size_t>(data);
    return mutexes_[index < mutexes_.size() ? index : 0];
  }

  CURLSH* share_;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes_;
  std::mutex pool_mutex_;
  std::vector<CURL*> handles_;
  std::vector<Bytes> buffers_;
  std::size_t buffered_bytes_ = 0;
};

// One request and what came back, shared by the driver thread and the reader.
struct Exchange : std::enable_shared_from_this<Exchange> {
  Exchange(std::size_t limit, std::shared_ptr<Share> shared) : share(std::move(shared)), buffer_limit(limit) {}

  // Set before the driver sees the exchange; the driver's alone afterwards.
  // Freed after `easy`, which detaches from it on cleanup.
  std::shared_ptr<Share> share;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  // A pinned request's connect-to and resolve entries.
  curl_slist* connect_to = nullptr;
  curl_slist* resolve = nullptr;
  std::string request_body;
  bool follow = true;
  // The driver owes the reader a wake at the end of its turn.
  bool wake_due = false;
  // The stretch the no-progress rule is judging, and the bytes that arrived in it.
  Clock::time_point stretch_start{};
  std::uint64_t stretch_bytes = 0;
  // The transport's address rule; the redirects taken so far, the kinds of address the request's
  // own address was of, and the address refused, if one was.
  const AddressRule* addresses = nullptr;
  int hops = 0;
  unsigned origin_kinds = reach::none;
  std::optional<std::string> refused;
  char error_buffer[CURL_ERROR_SIZE] = {};
  const std::size_t buffer_limit;

  tervane_runtime::Mutex mutex;
  // The header block being received; replaced by each new status line (redirects, 1xx).
  std::uint16_t status TERVANE_GUARDED_BY(mutex) = 0;
  HeaderList headers TERVANE_GUARDED_BY(mutex);
  std::optional<std::uint64_t> content_length TERVANE_GUARDED_BY(mutex);
  bool chunked TERVANE_GUARDED_BY(mutex) = false;
  std::string url TERVANE_GUARDED_BY(mutex);
  bool answered TERVANE_GUARDED_BY(mutex) = false;
  bool response_taken TERVANE_GUARDED_BY(mutex) = false;
  std::optional<TransportError> failure TERVANE_GUARDED_BY(mutex);  // no answer at all
  std::deque<Bytes> chunks TERVANE_GUARDED_BY(mutex);
  // Buffers the reader gave back, filled again before any new one.
  std::vector<Bytes> spare TERVANE_GUARDED_BY(mutex);
  std::size_t buffered TERVANE_GUARDED_BY(mutex) = 0;
  // The driver paused the connection because the buffer was full.
  bool paused TERVANE_GUARDED_BY(mutex) = false;
  // The reader's document, which the rest of the body is appended to in place of `chunks`, and
  // how much of it the reader wants; past that the body is not read on.
  std::optional<Bytes> gathered TERVANE_GUARDED_BY(mutex);
  std::size_t gather_limit TERVANE_GUARDED_BY(mutex) = 0;
  bool gathered_full TERVANE_GUARDED_BY(mutex) = false;
  bool finished TERVANE_GUARDED_BY(mutex) = false;
  // The rest of the body goes into the reader's file on the driver thread (`write_through`):
  // the bytes written so far, the most it may write, the file's refusal, and how much the reader
  // has been told of at once.
  bool sinking TERVANE_GUARDED_BY(mutex) = false;
  std::uint64_t sunk TERVANE_GUARDED_BY(mutex) = 0;
  std::uint64_t sink_limit TERVANE_GUARDED_BY(mutex) = 0;
  std::error_code sink_error TERVANE_GUARDED_BY(mutex);
  std::uint64_t sunk_told TERVANE_GUARDED_BY(mutex) = 0;
  std::optional<TransportError> body_error TERVANE_GUARDED_BY(mutex);
  bool abandoned TERVANE_GUARDED_BY(mutex) = false;
  std::function<void()> wake TERVANE_GUARDED_BY(mutex);
  // Held over each write into the reader's file, so once the reader dropped the body (which
  // closes the file to the driver under it) nothing more lands in the file. Taken before
  // `mutex`, never while holding it.
  tervane_runtime::Mutex sink_mutex;
  int sink_fd TERVANE_GUARDED_BY(sink_mutex) = -1;
  std::uint64_t sink_position TERVANE_GUARDED_BY(sink_mutex) = 0;

  // Nothing else holds the exchange: the driver has taken the handle out of its multi handle.
  ~Exchange() TERVANE_NO_THREAD_SAFETY_ANALYSIS {
    if (easy) share->give_back_handle(easy);
    if (header_list) curl().slist_free_all(header_list);
    if (connect_to) curl().slist_free_all(connect_to);
    if (resolve) curl().slist_free_all(resolve);
    for (auto& chunk : chunks) spare.push_back(std::move(chunk));
    share->give_back_buffers(spare);
  }

  // Under `mutex`; the reader is woken once the lock is released.
  void mark_answered() TERVANE_REQUIRES(mutex) {
    if (answered) return;
    answered = true;
    char* effective = nullptr;
    if (curl().easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) url = effective;
    if (chunked) content_length.reset();
  }
};

// The wakes the driver thread owes, paid at the end of each turn: a small answer's header, body
// and end then cost its reader one wake-up instead of three. Null on every other thread.
thread_local std::vector<std::shared_ptr<Exchange>>* owed_wakes = nullptr;
// Time the driver thread spent writing bodies into readers' files since its last look at the
// connections: none of them could deliver meanwhile, so it does not count against them.
thread_local Clock::duration writing_time{};

void wake_reader_now(Exchange& exchange) {
  std::function<void()> wake;
  {
    tervane_runtime::MutexLock lock(exchange.mutex);
    wake = exchange.wake;
  }
  if (wake) wake();
}

void wake_reader(Exchange& exchange) {
  if (!owed_wakes) return wake_reader_now(exchange);
  if (!exchange.wake_due) {
    exchange.wake_due = true;
    owed_wakes->push_back(exchange.shared_from_this());
  }
}

void pay_owed_wakes() {
  std::vector<std::shared_ptr<Exchange>> due;
  due.swap(*owed_wakes);
  for (const auto& exchange : due) {
    exchange->wake_due = false;
    std::function<void()> wake;
    {
      tervane_runtime::MutexLock lock(exchange->mutex);
      wake = exchange->wake;  // null once the reader dropped the request
    }
    if (wake) wake();
  }
  // Keep the capacity for the next turn.
  due.clear();
  if (owed_wakes->empty()) owed_wakes->swap(due);
}

class CurlDriver {
 public:
  CurlDriver(CURLM* multi, HttpTransportOptions options)
      : multi_(multi), options_(std::move(options)), share_(std::make_shared<Share>()) {
    thread_ = std::thread([this] { run(); });
    // Named from here, so the name is in place when the constructor returns.
    if (!options_.thread_name.empty()) {
      pthread_setname_np(thread_.native_handle(), options_.thread_name.substr(0, 15).c_str());
    }
  }

  ~CurlDriver() {
    {
      tervane_runtime::MutexLock lock(mutex_);
      stopping_ = true;
    }
    curl().multi_wakeup(multi_);
    thread_.join();
    curl().multi_cleanup(multi_);
  }

  const HttpTransportOptions& options() const { return options_; }
  const std::shared_ptr<Share>& share() const { return share_; }

  void add(std::shared_ptr<Exchange> exchange) { command(Command::Add, std::move(exchange)); }
  void remove(std::shared_ptr<Exchange> exchange) { command(Command::Remove, std::move(exchange)); }
  void unpause(std::shared_ptr<Exchange> exchange) { command(Command::Unpause, std::move(exchange)); }

 private:
  enum class Command { Add, Remove, Unpause };

  void command(Command kind, std::shared_ptr<Exchange> exchange) {
    bool wake = false;
    {
      tervane_runtime::MutexLock lock(mutex_);
      commands_.emplace_back(kind, std::move(exchange));
      wake = !std::exchange(wake_sent_, true);
    }
    // One wake-up until the driver takes the queue: each costs a write to curl's socket pair and
    // a turn of the driver's poll, per file of a batch.
    if (wake) curl().multi_wakeup(multi_);
  }

  void run() {
    std::vector<std::shared_ptr<Exchange>> owed;
    owed_wakes = &owed;
    for (;;) {
      std::vector<std::pair<Command, std::shared_ptr<Exchange>>> commands;
      {
        tervane_runtime::MutexLock lock(mutex_);
        if (stopping_) break;
        commands.swap(commands_);
        wake_sent_ = false;
      }
      for (auto& [kind, exchange] : commands) apply(kind, exchange);
      int running = 0;
      curl().multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* message = curl().multi_info_read(multi_, &left)) {
        if (message->msg == CURLMSG_DONE) complete(message->easy_handle, message->data.result);
      }
      const auto now = Clock::now();
      if (now >= next_check_) {
        end_stalled(now);
        next_check_ = now + check_period();
      }
      pay_owed_wakes();
      curl().multi_poll(multi_, nullptr, 0, poll_time(), nullptr);
    }
    for (auto& [raw, exchange] : active_) {
      curl().multi_remove_handle(multi_, exchange->easy);
      finish(*exchange, CURLE_ABORTED_BY_CALLBACK, "the transport was shut down");
    }
    active_.clear();
    pay_owed_wakes();
    owed_wakes = nullptr;
  }

  void apply(Command kind, const std::shared_ptr<Exchange>& exchange) {
    switch (kind) {
      case Command::Add:
        if (curl().multi_add_handle(multi_, exchange->easy) == CURLM_OK) {
          exchange->stretch_start = Clock::now();
          active_.emplace(exchange.get(), exchange);
        } else {
          finish(*exchange, CURLE_FAILED_INIT, "could not start the request");
        }
        break;
      case Command::Remove:
        if (active_.erase(exchange.get()) > 0) curl().multi_remove_handle(multi_, exchange->easy);
        break;
      case Command::Unpause:
        // May call the write callback at once, which may pause again.
        if (active_.contains(exchange.get())) {
          // The time the reader held the connection back is not the server's.
          exchange->stretch_start = Clock::now();
          exchange->stretch_bytes = 0;
          curl().easy_pause(exchange->easy, CURLPAUSE_CONT);
        }
        break;
    }
  }

  void complete(CURL* easy, CURLcode code) {
    Exchange* raw = nullptr;
    curl().easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    auto found = active_.find(raw);
    if (found == active_.end()) return;
    auto exchange = found->second;
    active_.erase(found);
    curl().multi_remove_handle(multi_, easy);
    finish(*exchange, code, exchange->error_buffer);
    // The handle goes back to the pool here rather than with the reader's last reference: its
    // reset frees what curl allocated on this thread, where a reader's frees would contend for
    // this thread's heap. Nothing reads the handle after `finish`.
    share_->give_back_handle(std::exchange(exchange->easy, nullptr));
  }

  // How often the no-progress rule looks: often enough that a stretch ends close to its length.
  std::chrono::milliseconds check_period() const {
    return std::clamp(options_.limits.no_progress / 8, std::chrono::milliseconds(1), std::chrono::milliseconds(1000));
  }

  int poll_time() const {
    if (active_.empty()) return 1000;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_check_ - Clock::now()).count();
    return static_cast<int>(std::clamp<std::int64_t>(left, 0, 1000));
  }

  // Fails every connection that delivered less over its last stretch than the low-speed figure
  // asks for: a server that stalls, or drips, gives way to the next attempt or source.
  void end_stalled(Clock::time_point now) {
    const auto stretch = options_.limits.no_progress;
    const auto held = std::exchange(writing_time, Clock::duration{});
    std::vector<std::shared_ptr<Exchange>> stalled;
    for (auto& [raw, exchange] : active_) {
      exchange->stretch_start = std::min(exchange->stretch_start + held, now);
      bool paused = false;
      {
        tervane_runtime::MutexLock lock(exchange->mutex);
        paused = exchange->paused;
      }
      if (paused) {
        exchange->stretch_start = now;
        exchange->stretch_bytes = 0;
        continue;
      }
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - exchange->stretch_start);
      if (elapsed < stretch) continue;
      const auto wanted = static_cast<std::uint64_t>(static_cast<double>(options_.limits.low_speed) *
                                                     static_cast<double>(elapsed.count()) / 1000.0);
      if (exchange->stretch_bytes == 0 || exchange->stretch_bytes < wanted) {
        stalled.push_back(exchange);
      } else {
        exchange->stretch_start = now;
        exchange->stretch_bytes = 0;
      }
    }
    for (auto& exchange : stalled) {
      const bool silent = exchange->stretch_bytes == 0;
      active_.erase(exchange.get());
      curl().multi_remove_handle(multi_, exchange->easy);
      const std::string reason = silent ? fmt::format("no data arrived for {}", duration_text(stretch))
                                        : fmt::format("the server sent less than {} bytes a second for {}",
                                                      options_.limits.low_speed, duration_text(stretch));
      finish(*exchange, TransportError{reason, true});
      share_->give_back_handle(std::exchange(exchange->easy, nullptr));
    }
  }

  static void finish(Exchange& exchange, TransportError error) {
    {
      tervane_runtime::MutexLock lock(exchange.mutex);
      exchange.finished = true;
      if (!exchange.answered) {
        exchange.failure = std::move(error);
      } else {
        exchange.body_error = std::move(error);
      }
    }
    wake_reader(exchange);
  }

  static void finish(Exchange& exchange, CURLcode code, const char* detail) {
    {
      tervane_runtime::MutexLock lock(exchange.mutex);
      exchange.finished = true;
      if (code == CURLE_OK) {
        exchange.mark_answered();
      } else if (exchange.refused) {
        const TransportError refusal{refused_address_text(*exchange.refused), false};
        if (exchange.answered) {
          exchange.body_error = refusal;
        } else {
          exchange.failure = refusal;
        }
      } else if (!exchange.answered) {
        exchange.failure = TransportError{curl_message(code, detail), retryable(code)};
      } else {
        exchange.body_error = TransportError{curl_message(code, detail), true};
      }
    }
    wake_reader(exchange);
  }

  CURLM* multi_;
  HttpTransportOptions options_;
  std::shared_ptr<Share> share_;
  tervane_runtime::Mutex mutex_;
  bool stopping_ TERVANE_GUARDED_BY(mutex_) = false;
  std::vector<std::pair<Command, std::shared_ptr<Exchange>>> commands_ TERVANE_GUARDED_BY(mutex_);
  // A wake-up is on its way for the queued commands.
  bool wake_sent_ TERVANE_GUARDED_BY(mutex_) = false;
  std::unordered_map<Exchange*, std::shared_ptr<Exchange>> active_;  // driver thread only
  Clock::time_point next_check_{};                                   // driver thread only
  std::thread thread_;
};

// The driver of a transport and its copies, started by their first request: a transport costs
// nothing until then (curl is not loaded, no thread runs), so a program can hold one from its
// start and pay for it when it first downloads.
class DriverStart {
 public:
  explicit DriverStart(HttpTransportOptions options) : options_(std::move(options)) {}

  // The same driver, or the same failure, for every request.
  const std::expected<std::shared_ptr<CurlDriver>, TransportError>& driver() const {
    std::call_once(once_, [this] { driver_ = start(std::move(options_)); });
    return driver_;
  }

 private:
  static std::expected<std::shared_ptr<CurlDriver>, TransportError> start(HttpTransportOptions options) {
    const auto& library = curl_library();
    if (!library) return std::unexpected(TransportError{library.error(), false});
    // Every block curl frees comes from the C allocator either way, so blocks it took before
    // this (a URL parsed early) may pass through the stash.
    static const CURLcode global = (*library)->global_init_mem(CURL_GLOBAL_DEFAULT, curl_allocate, curl_release,
                                                               curl_reallocate, curl_duplicate, curl_allocate_zeroed);
    if (global != CURLE_OK) return std::unexpected(TransportError{curl_message(global, ""), false});
    CURLM* multi = curl().multi_init();
    if (!multi) return std::unexpected(TransportError{"could not create the HTTP client", false});
    // By default curl keeps four idle connections per attached request, so the pool shrinks as a
    // batch drains and the next batch pays for new connections and handshakes. Keep enough for a
    // full budget of connections to a few hosts.
    curl().multi_setopt(multi, CURLMOPT_MAXCONNECTS, maximum_idle_connections);
    return std::make_shared<CurlDriver>(multi, std::move(options));
  }

  mutable HttpTransportOptions options_;
  mutable std::once_flag once_;
  mutable std::expected<std::shared_ptr<CurlDriver>, TransportError> driver_;
};

namespace {

// Whether the request may reach `address`: always on its own address under `Redirects` (whose
// kinds then bound its redirects), only where allowed under `Everything`.
bool may_reach(Exchange& exchange, const std::string& address, std::uint16_t port) {
  const AddressRule& rule = *exchange.addresses;
  if (rule.mode == AddressRule::Mode::Open) return true;
  const unsigned kind = rule.kind_of(address, port);
  unsigned allowed = rule.allowed;
  if (rule.mode == AddressRule::Mode::Redirects) {
    if (exchange.hops == 0) {
      exchange.origin_kinds |= kind;
      return true;
    }
    allowed |= exchange.origin_kinds;
  }
  if ((kind & ~allowed) == 0) return true;
  const bool v6 = address.find(':') != std::string::npos;
  exchange.refused = v6 ? fmt::format("[{}]:{}", address, port) : fmt::format("{}:{}", address, port);
  return false;
}

// Before a connection is opened: nothing is sent to an address the rule refuses.
curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* target) {
  auto& exchange = *static_cast<Exchange*>(user);
  char text[INET6_ADDRSTRLEN] = {};
  std::uint16_t port = 0;
  if (target->family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&target->addr);
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (target->family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&target->addr);
    ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    port = ntohs(in->sin6_port);
  } else {
    return CURL_SOCKET_BAD;
  }
  if (!may_reach(exchange, text, port)) return CURL_SOCKET_BAD;
  return ::socket(target->family, target->socktype | SOCK_CLOEXEC, target->protocol);
}

// Before each request goes out, on a new connection or one kept from before.
int on_request_ready(void* user, char* primary_ip, char*, int primary_port, int) {
  auto& exchange = *static_cast<Exchange*>(user);
  if (!primary_ip || may_reach(exchange, primary_ip, static_cast<std::uint16_t>(primary_port))) {
    // Another address of the host may have been refused before this one was let through.
    exchange.refused.reset();
    return CURL_PREREQFUNC_OK;
  }
  return CURL_PREREQFUNC_ABORT;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  exchange.stretch_bytes += length;
  bool answered = false;
  {
    tervane_runtime::MutexLock lock(exchange.mutex);
    if (exchange.abandoned) return 0;
    if (line.starts_with("HTTP/")) {
      exchange.headers.clear();
      // Room for a usual answer's headers at once, rather than grown one by one.
      exchange.headers.reserve(16);
      exchange.content_length.reset();
      exchange.chunked = false;
      exchange.status = 0;
      const auto space = line.find(' ');
      if (space != std::string_view::npos) {
        const auto code = line.substr(space + 1, 3);
        std::from_chars(code.data(), code.data() + code.size(), exchange.status);
      }
    } else if (trim(line).empty()) {
      // The end of a header block: the answer, unless curl is about to follow it elsewhere.
      const bool interim = exchange.status < 200;
      bool redirected = false;
      if (exchange.follow && exchange.status >= 300 && exchange.status < 400) {
        redirected = std::any_of(exchange.headers.begin(), exchange.headers.end(),
                                 [](const auto& h) { return equal_ignoring_case(h.first, "location"); });
      }
      if (!interim && !redirected) {
        exchange.mark_answered();
        answered = true;
      }
      if (redirected) ++exchange.hops;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      std::string name(trim(line.substr(0, colon)));
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      const auto value = trim(line.substr(colon + 1));
      if (name == "content-length") {
        std::uint64_t announced = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
        if (error == std::errc() && end == value.data() + value.size()) exchange.content_length = announced;
      } else if (name == "transfer-encoding" && value.find("chunked") != std::string_view::npos) {
        exchange.chunked = true;
      }
      if (printable_value(value)) exchange.headers.emplace_back(std::move(name), std::string(value));
    }
  }
  if (answered) wake_reader(exchange);
  return length;
}

// Writes all of `bytes` at `position`; the file's refusal, if any.
std::error_code write_at(int fd, const std::uint8_t* bytes, std::size_t length, std::uint64_t position) {
  while (length > 0) {
    const ssize_t put = ::pwrite(fd, bytes, length, static_cast<off_t>(position));
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return {errno, std::generic_category()};
    if (put == 0) return std::make_error_code(std::errc::io_error);
    bytes += put;
    length -= static_cast<std::size_t>(put);
    position += static_cast<std::uint64_t>(put);
  }
  return {};
}

// How many bytes written through make the reader hear of them at once rather than at the end of
// the driver's turn: it hashes them behind the writes.
constexpr std::uint64_t sunk_step = std::uint64_t{1} << 20;

// A body written through: the bytes go from curl's buffer into the reader's file here, with no
// copy and no hand-over between threads.
std::size_t sink_body(Exchange& exchange, const std::uint8_t* bytes, std::size_t length) {
  std::error_code error;
  {
    tervane_runtime::MutexLock sink(exchange.sink_mutex);
    if (exchange.sink_fd < 0) return 0;  // the reader dropped the body
    const auto started = Clock::now();
    error = write_at(exchange.sink_fd, bytes, length, exchange.sink_position);
    writing_time += Clock::now() - started;
    if (!error) exchange.sink_position += length;
  }
  bool stop = false;
  bool now = false;
  {
    tervane_runtime::MutexLock lock(exchange.mutex);
    exchange.mark_answered();
    if (error) {
      exchange.sink_error = error;
    } else {
      exchange.sunk += length;
    }
    stop = error || exchange.sunk > exchange.sink_limit;
    if (exchange.sunk - exchange.sunk_told >= sunk_step) {
      exchange.sunk_told = exchange.sunk;
      now = true;
    }
  }
  if (now && !stop) {
    wake_reader_now(exchange);
  } else {
    wake_reader(exchange);
  }
  return stop ? 0 : length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& exchange = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  exchange.stretch_bytes += length;
  bool streaming = false;
  bool full = false;
  bool sinking = false;
  {
    tervane_runtime::MutexLock lock(exchange.mutex);
    if (exchange.abandoned) return 0;
    sinking = exchange.sinking;
    if (sinking) {
      // Written below, outside this lock; nothing more once the file failed or the limit passed.
      if (exchange.sink_error || exchange.sunk > exchange.sink_limit) return 0;
    } else if (exchange.gathered) {
      // Straight into the reader's document; the reader hears of it once a turn, for its progress.
      exchange.mark_answered();
      Bytes& document = *exchange.gathered;
      document.insert(document.end(), bytes, bytes + length);
      full = document.size() > exchange.gather_limit;
      exchange.gathered_full = full;
    } else {
      if (exchange.buffered >= exchange.buffer_limit) {
        exchange.paused = true;
        return CURL_WRITEFUNC_PAUSE;
      }
      exchange.mark_answered();
      Bytes chunk;
      if (!exchange.spare.empty()) {
        chunk = std::move(exchange.spare.back());
        exchange.spare.pop_back();
      } else {
        chunk = exchange.share->take_buffer();
      }
      chunk.assign(bytes, bytes + length);
      exchange.chunks.push_back(std::move(chunk));
      exchange.buffered += length;
      streaming = exchange.buffered >= exchange.buffer_limit / 4;
    }
  }
  if (sinking) return sink_body(exchange, bytes, length);
  if (full) {
    // Past the reader's limit: the rest is not worth reading, and the reader hears of it now.
    wake_reader(exchange);
    return 0;
  }
  // A long body keeps its reader draining while curl reads on, rather than filling the buffer
  // and pausing before the reader hears of it.
  if (streaming) {
    wake_reader_now(exchange);
  } else {
    wake_reader(exchange);
  }
  return length;
}

void abandon(const std::shared_ptr<Exchange>& exchange, const std::shared_ptr<CurlDriver>& driver) {
  bool finished = false;
  {
    tervane_runtime::MutexLock lock(exchange->mutex);
    exchange->abandoned = true;
    exchange->wake = nullptr;
    finished = exchange->finished;
  }
  {
    // Waits out a write in progress: the reader may do as it likes with its file from here on.
    tervane_runtime::MutexLock sink(exchange->sink_mutex);
    exchange->sink_fd = -1;
  }
  if (!finished) driver->remove(exchange);
}

void set_wake(Exchange& exchange, const std::function<void()>& wake) {
  tervane_runtime::MutexLock lock(exchange.mutex);
  exchange.wake = wake;
}

class CurlBody final : public BodySource {
 public:
  CurlBody(std::shared_ptr<Exchange> exchange, std::shared_ptr<CurlDriver> driver)
      : exchange_(std::move(exchange)), driver_(std::move(driver)) {}
  ~CurlBody() override { abandon(exchange_, driver_); }

  BodyPoll poll() override {
    BodyPoll result;
    bool resume = false;
    {
      tervane_runtime::MutexLock lock(exchange_->mutex);
      std::optional<Bytes>& gathered = exchange_->gathered;
      const std::optional<TransportError>& body_error = exchange_->body_error;
      if (exchange_->sinking) {
        result.written = exchange_->sunk;
        if (exchange_->sink_error) {
          result.state = BodyPoll::State::Failed;
          result.write_error = exchange_->sink_error;
          result.error = TransportError{exchange_->sink_error.message(), false};
        } else if (body_error) {
          result.state = BodyPoll::State::Failed;
          result.error = *body_error;
        } else if (exchange_->finished) {
          result.state = BodyPoll::State::End;
        }
      } else if (gathered) {
        // The whole document at its end, or as soon as it outgrew the reader's limit.
        result.gathered = gathered->size();
        if (exchange_->gathered_full || (exchange_->finished && !body_error)) {
          result.state = BodyPoll::State::Chunk;
          result.chunk = std::move(*gathered);
          gathered.reset();
        } else if (body_error) {
          result.state = BodyPoll::State::Failed;
          result.error = *body_error;
        }
      } else if (!exchange_->chunks.empty()) {
        result.state = BodyPoll::State::Chunk;
        result.chunk = std::move(exchange_->chunks.front());
        exchange_->chunks.pop_front();
        exchange_->buffered -= result.chunk.size();
        if (exchange_->paused && exchange_->buffered <= exchange_->buffer_limit / 2) {
          exchange_->paused = false;
          resume = true;
        }
      } else if (body_error) {
        result.state = BodyPoll::State::Failed;
        result.error = *body_error;
      } else if (exchange_->finished) {
        result.state = BodyPoll::State::End;
      }
    }
    if (resume) driver_->unpause(exchange_);
    return result;
  }

  std::optional<Bytes> gather(Bytes buffer, std::size_t limit) override {
    bool resume = false;
    {
      tervane_runtime::MutexLock lock(exchange_->mutex);
      // What arrived before goes first.
      for (auto& chunk : exchange_->chunks) {
        buffer.insert(buffer.end(), chunk.begin(), chunk.end());
        exchange_->spare.push_back(std::move(chunk));
      }
      exchange_->chunks.clear();
      exchange_->buffered = 0;
      exchange_->gathered_full = buffer.size() > limit;
      exchange_->gathered = std::move(buffer);
      exchange_->gather_limit = limit;
      resume = std::exchange(exchange_->paused, false);
    }
    if (resume) driver_->unpause(exchange_);
    return std::nullopt;
  }

  bool write_through(int descriptor, std::uint64_t position, std::uint64_t limit) override {
    bool resume = false;
    {
      tervane_runtime::MutexLock sink(exchange_->sink_mutex);
      tervane_runtime::MutexLock lock(exchange_->mutex);
      if (exchange_->gathered || exchange_->sinking) return false;
      // What arrived before goes first, from here; the driver writes on once `sinking` is set.
      std::error_code error;
      std::uint64_t written = 0;
      for (auto& chunk : exchange_->chunks) {
        if (!error && written <= limit) {
          error = write_at(descriptor, chunk.data(), chunk.size(), position + written);
          if (!error) written += chunk.size();
        }
        exchange_->spare.push_back(std::move(chunk));
      }
      exchange_->chunks.clear();
      exchange_->buffered = 0;
      exchange_->sinking = true;
      exchange_->sunk = written;
      exchange_->sunk_told = written;
      exchange_->sink_limit = limit;
      exchange_->sink_error = error;
      exchange_->sink_fd = descriptor;
      exchange_->sink_position = position + written;
      resume = std::exchange(exchange_->paused, false);
    }
    if (resume) driver_->unpause(exchange_);
    return true;
  }

  void set_waker(std::function<void()> wake) override { set_wake(*exchange_, wake); }

  void recycle(Bytes buffer) override {
    // A few are enough: the driver fills at most the buffered chunks ahead of the reader.
    constexpr std::size_t kept_buffers = 4;
    tervane_runtime::MutexLock lock(exchange_->mutex);
    if (exchange_->spare.size() < kept_buffers) exchange_->spare.push_back(std::move(buffer));
  }

 private:
  std::shared_ptr<Exchange> exchange_;
  std::shared_ptr<CurlDriver> driver_;
};

class CurlResponse final : public ResponseSource {
 public:
  CurlResponse(std::shared_ptr<Exchange> exchange, std::shared_ptr<CurlDriver> driver)
      : exchange_(std::move(exchange)), driver_(std::move(driver)) {}
  ~CurlResponse() override {
    bool taken = false;
    {
      tervane_runtime::MutexLock lock(exchange_->mutex);
      taken = exchange_->response_taken;
    }
    if (!taken) abandon(exchange_, driver_);
  }

  std::optional<TransportResult> poll() override {
    TransportResponse response;
    {
      tervane_runtime::MutexLock lock(exchange_->mutex);
      if (exchange_->response_taken) return std::nullopt;
      if (const auto& failure = exchange_->failure) {
        exchange_->response_taken = true;
        return std::unexpected(*failure);
      }
      if (!exchange_->answered) return std::nullopt;
      exchange_->response_taken = true;
      // Nothing reads them once the response is taken.
      response.status = exchange_->status;
      response.headers = std::move(exchange_->headers);
      response.content_length = exchange_->content_length;
      response.url = std::move(exchange_->url);
    }
    response.body = Body(std::make_unique<CurlBody>(exchange_, driver_));
    return response;
  }

  void set_waker(std::function<void()> wake) override { set_wake(*exchange_, wake); }

 private:
  std::shared_ptr<Exchange> exchange_;
  std::shared_ptr<CurlDriver> driver_;
};

const char* method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
  }
  return "GET";
}

// How a pinned request reaches its addresses: every connection is sent to a host of our own
// naming ("connect to"), which resolves to the addresses. The name spells the addresses, so its
// entry in the DNS cache, which all requests of the transport share and which outlives this one,
// sends nobody anywhere else; and curl keeps connections to a connect-to host apart from others.
struct Pin {
  std::string connect_to;
  std::string resolve;
};

std::expected<Pin, std::string> pin_of(std::string_view url, const std::vector<std::string>& addresses) {
  const auto parsed = tervane_transfer::parse_url(url);
  if (!parsed) return std::unexpected("invalid URL: " + parsed.error());
  // curl cuts its cache keys at about 250 bytes; the first addresses are enough to connect.
  constexpr std::size_t longest_name = 200;
  std::string name;
  std::string listed;
  for (const auto& address : addresses) {
    unsigned char bytes[16];
    const bool v4 = ::inet_pton(AF_INET, address.c_str(), bytes) == 1;
    if (!v4 && ::inet_pton(AF_INET6, address.c_str(), bytes) != 1) {
      return std::unexpected("invalid pinned address: " + tervane_text::lossy_utf8(address));
    }
    const std::size_t size = v4 ? 4 : 16;
    if (name.size() + 2 * size + 1 > longest_name) break;
    for (std::size_t i = 0; i < size; ++i) name += fmt::format("{:02x}", bytes[i]);
    name += '.';
    char text[INET6_ADDRSTRLEN];
    ::inet_ntop(v4 ? AF_INET : AF_INET6, bytes, text, sizeof text);
    if (!listed.empty()) listed += ',';
    listed += v4 ? std::string(text) : fmt::format("[{}]", text);
  }
  name += "pinned.invalid";
  // Any host and port of the request, the port kept; "+": the entry ages as resolved ones do.
  return Pin{"::" + name + ":", fmt::format("+{}:{}:{}", name, parsed->port_number(), listed)};
}

PendingResponse refuse(const std::string& message) {
  return PendingResponse::ready(std::unexpected(TransportError{message, false}));
}

}  // namespace
}  // namespace detail

std::expected<HttpTransport, TransportError> HttpTransport::create(HttpTransportOptions options) {
  return HttpTransport(std::make_shared<detail::DriverStart>(std::move(options)));
}

PendingResponse HttpTransport::start(HttpRequest request) const {
  using detail::Exchange;
  const bool follow_redirects = request.follow_redirects;
  // curl reads the URL up to its first NUL: whatever followed would be dropped silently.
  if (request.url.find('\0') != std::string::npos) return detail::refuse("invalid URL: it holds a NUL character");
  for (const auto& [name, value] : request.headers) {
    if (!valid_header(name, value))
      return detail::refuse(fmt::format("invalid HTTP header: {}", tervane_text::lossy_utf8(name)));
  }
  std::optional<detail::Pin> pin;
  if (!request.pinned_addresses.empty()) {
    auto made = detail::pin_of(request.url, request.pinned_addresses);
    if (!made) return detail::refuse(made.error());
    pin = std::move(*made);
  }
  const auto& started = start_->driver();
  if (!started) return PendingResponse::ready(std::unexpected(started.error()));
  const std::shared_ptr<detail::CurlDriver>& driver = *started;
  const detail::CurlLibrary& curl = detail::loaded_curl();
  // An address written into the URL is refused before curl sees it, so not even a proxy is asked.
  if (const AddressRule& rule = driver->options().addresses; rule.mode == AddressRule::Mode::Everything) {
    if (const auto parsed = parse_url(request.url)) {
      if (const auto literal = literal_address(parsed->host)) {
        const auto port = parsed->port_number();
        if ((rule.kind_of(*literal, port) & ~rule.allowed) != 0) {
          const bool v6 = literal->find(':') != std::string::npos;
          return detail::refuse(
              refused_address_text(v6 ? fmt::format("[{}]:{}", *literal, port) : fmt::format("{}:{}", *literal, port)));
        }
      }
    }
  }
  auto exchange = std::make_shared<Exchange>(driver->options().body_buffer, driver->share());
  exchange->follow = follow_redirects;
  CURL* easy = exchange->share->take_handle();
  if (!easy) return detail::refuse("could not create the HTTP request");
  exchange->easy = easy;

  curl.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl.easy_setopt(easy, CURLOPT_PRIVATE, exchange.get());
  curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, exchange->error_buffer);
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (exchange->share->get()) curl.easy_setopt(easy, CURLOPT_SHARE, exchange->share->get());
  curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, static_cast<long>(driver->options().receive_buffer));
  if (!driver->options().user_agent.empty()) {
    curl.easy_setopt(easy, CURLOPT_USERAGENT, driver->options().user_agent.c_str());
  }
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow_redirects ? 1L : 0L);
  curl.easy_setopt(easy, CURLOPT_MAXREDIRS, detail::maximum_redirects);
  curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, detail::on_header);
  curl.easy_setopt(easy, CURLOPT_HEADERDATA, exchange.get());
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, detail::on_body);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, exchange.get());
  if (const auto& ca = driver->options().ca_file) curl.easy_setopt(easy, CURLOPT_CAINFO, ca->c_str());
  const TransferLimits& limits = driver->options().limits;
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
  curl.easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl.easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, static_cast<long>(limits.keep_alive.count()));
  curl.easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, static_cast<long>(limits.keep_alive.count()));
  exchange->addresses = &driver->options().addresses;
  if (exchange->addresses->mode != AddressRule::Mode::Open) {
    curl.easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, detail::on_open_socket);
    curl.easy_setopt(easy, CURLOPT_OPENSOCKETDATA, exchange.get());
    curl.easy_setopt(easy, CURLOPT_PREREQFUNCTION, detail::on_request_ready);
    curl.easy_setopt(easy, CURLOPT_PREREQDATA, exchange.get());
  }
  if (pin) {
    exchange->connect_to = curl.slist_append(nullptr, pin->connect_to.c_str());
    exchange->resolve = curl.slist_append(nullptr, pin->resolve.c_str());
    // A pin that did not take would leave the host to be resolved again.
    if (!exchange->connect_to || !exchange->resolve) return detail::refuse("could not create the HTTP request");
    curl.easy_setopt(easy, CURLOPT_CONNECT_TO, exchange->connect_to);
    curl.easy_setopt(easy, CURLOPT_RESOLVE, exchange->resolve);
  }

  bool has_content_type = false;
  for (auto& [name, value] : request.headers) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    has_content_type = has_content_type || name == "content-type";
    // "name;" is curl's way to send a header with an empty value.
    std::string line = name;
    line += value.empty() ? ";" : ": ";
    line += value;
    exchange->header_list = curl.slist_append(exchange->header_list, line.c_str());
  }
  if (request.body) {
    exchange->request_body.assign(request.body->begin(), request.body->end());
    // curl would add a form content type and an expectation of 100-continue on its own.
    if (!has_content_type) exchange->header_list = curl.slist_append(exchange->header_list, "content-type:");
    exchange->header_list = curl.slist_append(exchange->header_list, "expect:");
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, exchange->request_body.data());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(exchange->request_body.size()));
  }
  if (request.method == HttpMethod::Post && !request.body) curl.easy_setopt(easy, CURLOPT_POST, 1L);
  if (request.method == HttpMethod::Post && !request.body) curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, 0L);
  if (request.method != HttpMethod::Post && (request.body || request.method != HttpMethod::Get)) {
    curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, detail::method_name(request.method));
  }
  if (exchange->header_list) curl.easy_setopt(easy, CURLOPT_HTTPHEADER, exchange->header_list);

  driver->add(exchange);
  return PendingResponse(std::make_unique<detail::CurlResponse>(std::move(exchange), driver));
}

}  // namespace tervane_transfer
