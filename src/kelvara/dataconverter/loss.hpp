#pragma once
// What a downgrade could not carry back. Each thread has one loss context: the path of the data
// being converted, the losses of the session in progress, and the reverse flag that turns every
// conversion of the thread into a downgrade. A downgrade runs wholly on the thread that opened the
// session; nested `run_reverse` calls join the open session.
//
//   auto [result, losses] = run_reverse([&] { return downgrade(schematic); });
//   ...inside a reverse converter:
//   report_loss(1451, LossKind::FlatteningAmbiguous, true, "wrote minecraft:log for minecraft:oak_log");

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvara::dataconverter::loss {

enum class LossKind : std::uint8_t {
  FlatteningAmbiguous,
  FlatteningUnknownBlock,
  ItemFlatteningDamage,
  ComponentDropped,
  EntityMergeAmbiguous,
  RenameAmbiguous,
  FingerprintCollapse,
  UnsupportedInTarget,
  Other,
};

// "flattening_ambiguous", "component_dropped", ...: also the text shown to the user.
std::string_view kind_text(LossKind kind);

struct LossEntry {
  std::string path;  // the path segments joined with " > "
  std::string message;
  std::int32_t data_version = 0;
  bool approximated = false;
  LossKind kind = LossKind::Other;
  friend bool operator==(const LossEntry&, const LossEntry&) = default;
};

struct Ctx {
  std::vector<std::string> path;
  std::vector<LossEntry> losses;
  bool reverse = false;
  bool session = false;
};

// The calling thread's context. Callers hold the reference only for their own step.
Ctx& ctx();
bool reverse_active();

class [[nodiscard]] PathGuard {
 public:
  PathGuard() = default;
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;
  ~PathGuard();
};

PathGuard path_scope(std::string_view segment);
PathGuard path_scope(std::string&& segment);

// Recorded only inside a session; converters report unconditionally and rely on that.
void report_loss(std::int32_t data_version, LossKind kind, bool approximated, std::string_view message);
void report_loss(std::int32_t data_version, LossKind kind, bool approximated, std::string&& message);
inline void report_loss(std::int32_t data_version, LossKind kind, bool approximated, const char* message) {
  report_loss(data_version, kind, approximated, std::string_view(message));
}

// Restores the flags when a session scope ends, also by an exception.
class [[nodiscard]] SessionGuard {
 public:
  // Opens a session when none is active, else joins it; both set the reverse and session flags.
  SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;
  ~SessionGuard();
  bool opened() const { return opened_; }
  // The losses collected, taken out of the context, when this guard opened the session.
  std::vector<LossEntry> take_losses();

 private:
  bool opened_ = false;
};

// Records the losses of an upgrade: opens a session without the reverse flag when none is active
// (else joins it), so forward converters report what their tables do not hold.
class [[nodiscard]] ForwardSession {
 public:
  ForwardSession();
  ForwardSession(const ForwardSession&) = delete;
  ForwardSession& operator=(const ForwardSession&) = delete;
  ~ForwardSession();
  std::vector<LossEntry> take_losses();

 private:
  bool opened_ = false;
};

// Runs `operation` in a reverse loss session: its result and the losses collected (empty when the
// call joined an outer session, whose owner gets them).
template <class F>
auto run_reverse(F&& operation) {
  using R = std::invoke_result_t<F&>;
  SessionGuard guard;
  if constexpr (std::is_void_v<R>) {
    operation();
    return guard.take_losses();
  } else {
    R result = operation();
    return std::pair<R, std::vector<LossEntry>>(std::move(result), guard.take_losses());
  }
}

}  // namespace kelvara::dataconverter::loss
