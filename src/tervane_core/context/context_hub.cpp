/*
 * Holds the live state as one watched `Context` behind a channel that hub handles and receivers
 * share. Publishers edit it inside `modify`, and a callback that returns false leaves the readers
 * undisturbed. A receiver adds only the version it saw last, so being behind is a comparison of
 * versions. The two free functions compare snapshots instead, for pages that need to know which
 * games came and went.
 */
#include "tervane_core/context/context_hub.hpp"

#include <algorithm>

namespace tervane_core::context {
namespace {

// An ended game keeps its entry until `Gone` removes it, so being listed is not the same as being
// active. `Gone` itself would pass this test, but `session` never stores it.
bool active_state(SessionState state) noexcept { return state != SessionState::Ended; }

bool contains(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

bool Context::any_active() const noexcept {
  return std::any_of(sessions.begin(), sessions.end(), [](const Session& s) { return active_state(s.state); });
}

bool Context::is_active(std::string_view instance_id) const noexcept {
  auto found =
      std::find_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.instance_id == instance_id; });
  return found != sessions.end() && active_state(found->state);
}

std::vector<std::string> Context::active() const {
  std::vector<std::string> ids;
  for (const auto& s : sessions) {
    if (active_state(s.state)) ids.push_back(s.instance_id);
  }
  return ids;
}

// Only the two end points count: a game that ended and was launched again between the snapshots is
// active in both and is not reported.
std::vector<std::string> started_between(const Context* before, const Context& now) {
  auto ids = now.active();
  if (!before) return ids;
  auto earlier = before->active();
  std::erase_if(ids, [&](const std::string& id) { return contains(earlier, id); });
  return ids;
}

std::vector<std::string> stopped_between(const Context* before, const Context& now) {
  if (!before) return {};
  auto ids = before->active();
  auto later = now.active();
  std::erase_if(ids, [&](const std::string& id) { return contains(later, id); });
  return ids;
}

bool ContextReceiver::changed() {
  // The new version is only tested here, not stored. Until `borrow_and_mark` moves `seen_`, the
  // same value still counts as unseen.
  auto version = channel_->wait_changed(seen_);
  return version.has_value();
}

bool ContextReceiver::has_changed() const { return channel_->version() != seen_; }

Context ContextReceiver::borrow_and_mark() {
  // Value and version come from one snapshot. Read separately, a publication in between could be
  // marked as seen without its value ever being returned.
  auto [value, version] = channel_->snapshot();
  seen_ = version;
  return value;
}

Context ContextReceiver::borrow() const { return channel_->get(); }

ContextHub::ContextHub(std::optional<std::string> current_instance, std::optional<std::string> selected_account) {
  Context initial;
  initial.current_instance = std::move(current_instance);
  initial.selected_account = std::move(selected_account);
  // Hub copies share the `Sender`, while receivers hold only the channel. A waiting receiver
  // therefore does not keep the `Sender` alive, and the channel closes with the last hub.
  sender_ = std::make_shared<Sender>(std::make_shared<Channel>(std::move(initial)));
}

Context ContextHub::get() const { return sender_->channel->get(); }

ContextReceiver ContextHub::subscribe() const { return ContextReceiver(sender_->channel, sender_->channel->version()); }

tervane_runtime::Subscription ContextHub::on_change(std::function<void(const Context&)> fn) const {
  return sender_->channel->subscribe([fn = std::move(fn)](const Context& value, Channel::Version) { fn(value); });
}

void ContextHub::session(std::string_view instance_id, SessionState state) {
  sender_->channel->modify([&](Context& context) {
    auto& sessions = context.sessions;
    auto found =
        std::find_if(sessions.begin(), sessions.end(), [&](const Session& s) { return s.instance_id == instance_id; });
    if (found == sessions.end()) {
      if (state == SessionState::Gone) return false;
      sessions.push_back(Session{std::string(instance_id), state});
      return true;
    }
    if (state == SessionState::Gone) {
      sessions.erase(found);
      return true;
    }
    // This check precedes the move below, so repeating `Starting` for a game already starting
    // neither reorders the list nor wakes anyone.
    if (found->state == state) return false;
    if (state == SessionState::Starting) {
      // A new launch of the same game moves it to the end: the most recent start is last.
      Session again{std::move(found->instance_id), SessionState::Starting};
      sessions.erase(found);
      sessions.push_back(std::move(again));
      return true;
    }
    found->state = state;
    return true;
  });
}

void ContextHub::bump(RevisionKind kind) {
  sender_->channel->modify([&](Context& context) {
    if (kind == RevisionKind::Library) {
      ++context.library_revision;
    } else {
      ++context.java_revision;
    }
  });
}

void ContextHub::settings_saved(const SettingsChange& change) {
  sender_->channel->modify([&](Context& context) {
    bool changed = false;
    if (change.current_instance != context.current_instance) {
      context.current_instance = change.current_instance;
      changed = true;
    }
    if (change.accounts) {
      // The selected account is copied only under the `accounts` flag, so a save that changes it
      // must set that flag too. The current game is compared by value instead.
      context.selected_account = change.selected_account;
      ++context.accounts_revision;
      changed = true;
    }
    if (change.java) {
      ++context.java_revision;
      changed = true;
    }
    if (change.plugins) {
      ++context.plugins_revision;
      changed = true;
    }
    return changed;
  });
}

}  // namespace tervane_core::context
