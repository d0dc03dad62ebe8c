/*
 * Keeps a thread-local record of where a conversion stands and what it could not carry over. Path
 * scopes push and pop segments, `report_loss` stores the joined path with its message while a
 * session is open, and the guard that opened the session takes the list. A guard that joined gets
 * an empty list.
 */
#include "kelvara/dataconverter/loss.hpp"

#include <array>

namespace kelvara::dataconverter::loss {

namespace {

thread_local Ctx CTX;

std::string joined_path(const std::vector<std::string>& path) {
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += " > ";
    out += path[i];
  }
  return out;
}

}  // namespace

std::string_view kind_text(LossKind kind) {
  // The order must match LossKind, whose value is the index: ComponentDropped is 3 and gives
  // "component_dropped".
  static constexpr std::array<std::string_view, 9> texts = {
      "flattening_ambiguous", "flattening_unknown_block", "item_flattening_damage",
      "component_dropped",    "entity_merge_ambiguous",   "rename_ambiguous",
      "fingerprint_collapse", "unsupported_in_target",    "other"};
  return texts[static_cast<std::size_t>(kind)];
}

Ctx& ctx() { return CTX; }
bool reverse_active() { return CTX.reverse; }

PathGuard::~PathGuard() {
  // Opening or closing a session clears the path, so a scope that outlives it may find nothing to
  // pop.
  if (!CTX.path.empty()) CTX.path.pop_back();
}

PathGuard path_scope(std::string_view segment) {
  CTX.path.emplace_back(segment);
  return {};
}

PathGuard path_scope(std::string&& segment) {
  CTX.path.push_back(std::move(segment));
  return {};
}

void report_loss(std::int32_t data_version, LossKind kind, bool approximated, std::string&& message) {
  if (!CTX.session) return;
  CTX.losses.push_back(LossEntry{joined_path(CTX.path), std::move(message), data_version, approximated, kind});
}

void report_loss(std::int32_t data_version, LossKind kind, bool approximated, std::string_view message) {
  // Tested here as well, so that no string is built when nothing would be recorded.
  if (!CTX.session) return;
  report_loss(data_version, kind, approximated, std::string(message));
}

SessionGuard::SessionGuard() : opened_(!CTX.session) {
  if (opened_) {
    CTX.path.clear();
    CTX.losses.clear();
  }
  CTX.reverse = true;
  CTX.session = true;
}

SessionGuard::~SessionGuard() {
  CTX.reverse = !opened_;
  CTX.session = !opened_;
  // Losses that were not taken stay until the next session opens and clears them.
  if (opened_) CTX.path.clear();
}

std::vector<LossEntry> SessionGuard::take_losses() {
  if (!opened_) return {};
  return std::exchange(CTX.losses, {});
}

ForwardSession::ForwardSession() : opened_(!CTX.session) {
  if (opened_) {
    CTX.path.clear();
    CTX.losses.clear();
  }
  CTX.session = true;
}

ForwardSession::~ForwardSession() {
  if (!opened_) return;
  CTX.session = false;
  CTX.path.clear();
}

std::vector<LossEntry> ForwardSession::take_losses() {
  if (!opened_) return {};
  return std::exchange(CTX.losses, {});
}

}  // namespace kelvara::dataconverter::loss
