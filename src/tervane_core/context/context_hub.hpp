// The context hub: the small piece of live state every page follows (games starting, playing
// or just ended, the current game, the selected account, and change counters that tell pages
// when to reload the library, the accounts, the Java runtimes and the plug-ins).
//
// `ContextHub` is a shared handle to one watch of `Context`; copies share it. Publishers are
// the launch pipeline (`session`), the instance store and Java service (`bump`) and the
// settings store (`settings_saved`); each publishes only a real change (`bump` always does).
// Readers take a copy with `get`, or follow changes through a receiver:
//
//   auto hub = ContextHub(settings.current_instance, settings.selected_account);
//   auto receiver = hub.subscribe();           // the current value counts as seen
//   while (receiver.changed()) show(receiver.borrow_and_mark());
//
// A slow receiver sees only the newest value; derive everything from it (compare counters and
// session lists), never count wake-ups. Every member is thread-safe and never does I/O.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_runtime/subscription.hpp"
#include "tervane_runtime/watch.hpp"

namespace tervane_core::context {

// `Gone` is only an argument of `ContextHub::session`: it removes the game's entry.
enum class SessionState : std::uint8_t { Starting = 0, Playing = 1, Ended = 2, Gone = 255 };

struct Session {
  std::string instance_id;
  SessionState state = SessionState::Starting;
  bool operator==(const Session&) const = default;
};

struct Context {
  // The last entry is the most recently started game.
  std::vector<Session> sessions;
  std::optional<std::string> current_instance;
  std::optional<std::string> selected_account;
  // Counters only mean something compared with the value a page saw last.
  std::uint64_t library_revision = 0;
  std::uint64_t accounts_revision = 0;
  std::uint64_t java_revision = 0;
  std::uint64_t plugins_revision = 0;

  // Some game is starting or playing.
  bool any_active() const noexcept;
  // The first entry for `instance_id` exists and has not ended.
  bool is_active(std::string_view instance_id) const noexcept;
  // Ids of the games starting or playing, in list order.
  std::vector<std::string> active() const;

  bool operator==(const Context&) const = default;
};

// Active ids of `now` that were not active in `before` (all of them without a previous
// snapshot), in list order.
std::vector<std::string> started_between(const Context* before, const Context& now);
// Active ids of `before` that are no longer active in `now` (none without a previous snapshot).
std::vector<std::string> stopped_between(const Context* before, const Context& now);

enum class RevisionKind : std::uint8_t { Library = 0, JavaRuntimes = 1 };

// What a settings save changed, as far as the context follows it (see
// `settings::context_change`).
struct SettingsChange {
  std::optional<std::string> current_instance;  // after the save
  std::optional<std::string> selected_account;  // after the save
  bool accounts = false;                        // the accounts, the selected account or the sign-in servers
  bool java = false;                            // the Java folders, exclusions, source or automatic installation
  bool plugins = false;
};

// One subscriber's view of the hub.
class ContextReceiver {
 public:
  // Blocks until a value newer than the last one seen exists; false once the hub is gone and
  // nothing newer remains.
  bool changed();
  // Whether a value newer than the last one seen exists, without waiting.
  bool has_changed() const;
  // The newest value, which from now on counts as seen.
  Context borrow_and_mark();
  // The newest value, without marking it as seen.
  Context borrow() const;

 private:
  friend class ContextHub;
  using Channel = tervane_runtime::Watch<Context>;
  ContextReceiver(std::shared_ptr<Channel> channel, Channel::Version seen)
      : channel_(std::move(channel)), seen_(seen) {}

  std::shared_ptr<Channel> channel_;
  Channel::Version seen_;
};

class ContextHub {
 public:
  // No sessions, the given current game and selected account, every counter 0.
  ContextHub(std::optional<std::string> current_instance, std::optional<std::string> selected_account);

  Context get() const;
  ContextReceiver subscribe() const;
  // Calls `fn` on the publishing thread after each later publication (see `tervane_runtime::Watch`).
  // The settings and instance stores publish after releasing their locks (see
  // `tervane_runtime::Announcer`), so `fn` may call their operations; it should stay short, as
  // the saving thread waits for it.
  [[nodiscard]] tervane_runtime::Subscription on_change(std::function<void(const Context&)> fn) const;

  // Records a game's session state; publishes only when the list changed.
  void session(std::string_view instance_id, SessionState state);
  // Raises the chosen counter and always publishes.
  void bump(RevisionKind kind);
  // Mirrors what the context follows of a settings save; publishes only on a change.
  void settings_saved(const SettingsChange& change);

 private:
  using Channel = tervane_runtime::Watch<Context>;
  // Closes the channel when the last hub handle goes, so receivers learn it ended.
  struct Sender {
    explicit Sender(std::shared_ptr<Channel> c) : channel(std::move(c)) {}
    ~Sender() { channel->close(); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    std::shared_ptr<Channel> channel;
  };

  std::shared_ptr<Sender> sender_;
};

}  // namespace tervane_core::context
