/*
 * Decides what the overview says about a diagnosed problem, which remedy it offers, and which
 * recent events it lists. `problem_text` and `problem_action` visit the same `problem.kind`
 * variant in separate `if constexpr` chains, so a new kind has to be considered in both. Their
 * last branches differ: the text chain needs a title and advice from the kind, while the action
 * chain accepts whatever is left. Texts are worded at the time of the call, whereas a remedy's
 * label stays a message id. `recent` is independent of the two and works on the history alone.
 */
#include "tervane_ui/instance_detail/panels/overview.hpp"

#include <type_traits>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/labels.hpp"
#include "tervane_ui/live/words.hpp"

namespace tervane_ui::instance_detail::panels::overview {

namespace {

namespace kind = tervane_core::diagnostics::problems::kind;
using tervane_core::instances::Loader;
using tervane_core::instances::SessionOutcome;

std::string said(std::string_view id) { return std::string(i18n::text(id)); }
// Messages with arguments are formatted by the current loader. The result is a finished string, so
// it has to be built again to follow a change of language.
std::string said(std::string_view id, const i18n::Args& args) { return i18n::current_loader().format(id, args); }
i18n::fluent::Arg number(std::uint64_t n) { return live::count_arg(n); }

// Only the vanilla entry is translated; the other loaders are proper names and read the same in
// each language.
std::string loader_name(Loader loader) {
  switch (loader) {
    case Loader::Vanilla: return said("loader-vanilla");
    case Loader::Fabric: return "Fabric";
    case Loader::Forge: return "Forge";
    case Loader::NeoForge: return "NeoForge";
    case Loader::Quilt: return "Quilt";
  }
  return "";
}

// The separator goes in front of a name once `out` holds text, so an empty list gives an empty
// string and there is no trailing separator. An empty name at the start adds nothing: "" and "b"
// give just "b".
std::string joined(const std::vector<std::string>& names) {
  const std::string separator = said("common-list-separator");
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += separator;
    out += name;
  }
  return out;
}

// The remedy is stored as its number in `ProblemAction`, so `Remedy` values must fit in eight
// bits. The defaults suit remedies that need neither a Java version nor a settings group.
ProblemAction act(Remedy remedy, std::optional<std::uint32_t> major = std::nullopt, std::uint8_t group = 0) {
  return ProblemAction{.kind = static_cast<std::uint8_t>(remedy), .java_major = major, .group = group};
}

}  // namespace

ProblemText problem_text(const tervane_core::diagnostics::problems::Problem& problem) {
  // `if constexpr` compiles just the branch that fits each kind, which is why a branch may read
  // members, such as `k.files`, that other kinds lack. `std::visit` needs one result type for all
  // alternatives, hence the explicit return type.
  return std::visit(
      []<class K>(const K& k) -> ProblemText {
        if constexpr (std::is_same_v<K, kind::GameFolderMissing>) {
          return {said("instance-problem-game-folder-missing"), said("instance-problem-game-folder-missing-help")};
        } else if constexpr (std::is_same_v<K, kind::NotInstalled>) {
          return {said("instance-problem-not-installed"), said("instance-problem-not-installed-help")};
        } else if constexpr (std::is_same_v<K, kind::LoaderUnsupported>) {
          return {said("instance-problem-loader-unsupported", {{"loader", loader_name(k.loader)}}),
                  said("instance-problem-loader-unsupported-help")};
        } else if constexpr (std::is_same_v<K, kind::NoJava>) {
          // `major` may be empty. With 21 the help names version 21; without a value it falls back
          // to the general install help.
          return {said("instance-problem-no-java"), k.major ? said("instance-problem-java-required", {{"major", number(*k.major)}})
                                                            : said("instance-problem-install-java-help")};
        } else if constexpr (std::is_same_v<K, kind::JavaWillDownload>) {
          return {said("instance-problem-java-will-download"),
                  k.major ? said("instance-problem-java-will-download-help", {{"major", number(*k.major)}})
                          : said("instance-problem-java-will-download-any")};
        } else if constexpr (std::is_same_v<K, kind::JavaMismatch>) {
          return {said("instance-problem-java-mismatch"),
                  said("instance-problem-java-mismatch-help", {{"chosen", number(k.chosen)}, {"needed", number(k.needed)}})};
        } else if constexpr (std::is_same_v<K, kind::JavaAdvice>) {
          return {said("instance-problem-java-advice", {{"advised", number(k.advised)}}),
                  said("instance-problem-java-advice-help", {{"advised", number(k.advised)}})};
        } else if constexpr (std::is_same_v<K, kind::NoAccount>) {
          return {said("instance-problem-no-account"), said("instance-problem-no-account-help")};
        } else if constexpr (std::is_same_v<K, kind::Damaged>) {
          return {said("instance-problem-damaged"), said("instance-problem-damaged-help", {{"count", number(k.count)}})};
        } else if constexpr (std::is_same_v<K, kind::WrongLoader>) {
          // The second text is the list of offending files itself, not a message, so it is empty
          // when `files` is.
          return {said("instance-problem-wrong-loader"), joined(k.files)};
        } else if constexpr (std::is_same_v<K, kind::DuplicateMods>) {
          return {said("instance-problem-duplicate-mods"), joined(k.ids)};
        } else if constexpr (std::is_same_v<K, kind::LowMemory>) {
          return {said("instance-problem-low-memory"), said("instance-problem-low-memory-help", {{"max", number(k.max)}})};
        } else if constexpr (std::is_same_v<K, kind::LastSession>) {
          // A failure to start or to prepare is titled as a launch; other outcomes, such as
          // `Crashed`, are titled as a session. The detail is the same outcome label that the
          // history rows use.
          const bool launch = k.outcome == SessionOutcome::FailedToStart || k.outcome == SessionOutcome::FailedToPrepare;
          return {said(launch ? "instance-problem-last-launch" : "instance-problem-last-session"),
                  labels::outcome_label(k.outcome)};
        } else {
          // Kinds without a branch above bring their own wording, which is shown as it is. A new
          // kind lacking `title` or `advice` fails to compile here, a reminder to give it a
          // branch.
          return {k.title, k.advice};
        }
      },
      problem.kind);
}

// Pairs the action with the message id for its key.
ProblemRemedy problem_action(const tervane_core::diagnostics::problems::Problem& problem) {
  return std::visit(
      []<class K>(const K& k) -> ProblemRemedy {
        if constexpr (std::is_same_v<K, kind::GameFolderMissing>) {
          return {act(Remedy::NewGameFolder), "instance-action-new-game-folder"};
        } else if constexpr (std::is_same_v<K, kind::NotInstalled>) {
          return {act(Remedy::Install), "instance-action-install"};
        } else if constexpr (std::is_same_v<K, kind::LoaderUnsupported>) {
          return {act(Remedy::ChangeRuntime), "instance-action-change"};
        } else if constexpr (std::is_same_v<K, kind::NoJava>) {
          // An empty `major` is passed on unchanged, so the receiver of the action has to cope
          // with no version being named.
          return {act(Remedy::InstallJava, k.major), "instance-action-install-java"};
        } else if constexpr (std::is_same_v<K, kind::JavaWillDownload>) {
          return {act(Remedy::InstallJava, k.major), "instance-action-download-java-now"};
        } else if constexpr (std::is_same_v<K, kind::JavaMismatch>) {
          return {act(Remedy::Adjust, std::nullopt, java_group), "instance-action-go-adjust"};
        } else if constexpr (std::is_same_v<K, kind::JavaAdvice>) {
          // A runtime the game's own Java path chose is changed where that path is set.
          if (k.from_game_path) return {act(Remedy::Adjust, std::nullopt, java_group), "instance-action-go-adjust"};
          // Here `advised` always supplies a version, unlike `major` above.
          return {act(Remedy::InstallJava, k.advised), "instance-action-install-java"};
        } else if constexpr (std::is_same_v<K, kind::NoAccount>) {
          return {act(Remedy::AddAccount), "instance-action-add-account"};
        } else if constexpr (std::is_same_v<K, kind::Damaged>) {
          return {act(Remedy::Repair), "instance-action-repair"};
        } else if constexpr (std::is_same_v<K, kind::WrongLoader> || std::is_same_v<K, kind::DuplicateMods>) {
          return {act(Remedy::GoContent), "instance-action-go-content"};
        } else if constexpr (std::is_same_v<K, kind::LowMemory>) {
          return {act(Remedy::Adjust, std::nullopt, performance_group), "instance-action-go-adjust"};
        } else {
          // This branch reads nothing from `k`, so a new kind lands here without a compile error
          // and offers the logs. `LastSession` relies on it.
          return {act(Remedy::ViewLogs), "instance-view-logs"};
        }
      },
      problem.kind);
}

// Gathers the newest sessions and changes, up to `recent_count` of each, both newest first. The
// two lists fill independently, so a run of sessions does not crowd out older changes.
Recent recent(const tervane_core::instances::HistoryRead& history) {
  Recent out;
  for (auto event = history.events.rbegin(); event != history.events.rend(); ++event) {
    // Both lists must be full before the walk can stop early; if one kind is rare, it goes back to
    // the oldest event. With a limit of 2 and the events C1 C2 C3 S1 S2 S3, oldest first, it takes
    // S3 and S2, skips S1, takes C3 and C2, and stops at C1.
    if (out.sessions.size() == recent_count && out.changes.size() == recent_count) break;
    // An event that is not a session is taken to be a change. `std::get` throws
    // `std::bad_variant_access` on another alternative, so a third event type would need its own
    // branch here.
    if (const auto* session = std::get_if<tervane_core::instances::SessionEvent>(&*event)) {
      if (out.sessions.size() < recent_count) out.sessions.push_back(*session);
    } else if (const auto& change = std::get<tervane_core::instances::ChangeEvent>(*event);
               out.changes.size() < recent_count) {
      out.changes.push_back(change);
    }
  }
  return out;
}

}  // namespace tervane_ui::instance_detail::panels::overview
