/*
 * Turns a sample name into launch signals and plays them into the shell's Home for the current
 * game. review_recovery reads the library on a worker, and its callback finds the current game's
 * card and passes it to apply_sample. That sets a begun launch on Home and then applies the
 * signals one by one. The sample names match exactly, while the details check looks only at the
 * ending, so the two choices are independent.
 */
#include "tervane_app/live/recovery_review.hpp"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <utility>

#include "tervane_app/live/switches.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_core/clock.hpp"
#include "tervane_core/context/context_hub.hpp"
#include "tervane_core/error.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/launcher/types.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_ui/home/presentation.hpp"
#include "tervane_ui/runtime/answer.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

namespace tervane_app::live::recovery_review {
namespace {

using tervane_core::launching::LaunchFailure;
using tervane_core::launching::LaunchPhase;
using tervane_core::launching::LaunchSignal;
using Records = std::vector<tervane_core::instances::InstanceRecord>;

constexpr std::string_view details_suffix = "details";

}  // namespace

// The array has static storage and its views point at string literals, so the reference and the
// views stay valid for the whole program.
const std::array<std::string_view, 3>& exited_lines() {
  static constexpr std::array<std::string_view, 3> lines = {
      "Exception in thread \"main\" java.lang.IllegalStateException: Module org.objectweb.asm is already on the "
      "module path, loaded from /launcher/meta/libraries/org/ow2/asm/asm/9.8/asm-9.8.jar, while the class path also "
      "holds its older jar at /launcher/meta/libraries/org/ow2/asm/asm/9.6/asm-9.6.jar",
      "\tat sample.loader.bootstrapper@2.0.2/sample.loader.bootstrapper.BootstrapLauncher.run(BootstrapLauncher.java:139)",
      "\tat sample.loader.bootstrapper@2.0.2/sample.loader.bootstrapper.BootstrapLauncher.main(BootstrapLauncher.java:69)",
  };
  return lines;
}

std::vector<LaunchSignal> sample_signals(std::string_view value) {
  if (value == "exited" || value == "exited-details") {
    const auto& lines = exited_lines();
    // The phase comes first because the failure that follows is shown with the phase reached so
    // far. The views are copied into owned strings here.
    return {LaunchSignal::Phase{LaunchPhase::Starting},
            LaunchSignal::Failed{LaunchFailure::ExitedEarly{.lines = {lines.begin(), lines.end()}, .code = 1}}};
  }
  if (value == "crashed" || value == "crashed-details") {
    // Started before Exited makes this an end of a running game, not a failed start; the empty
    // optional means that no exit code is known.
    return {LaunchSignal::Started{}, LaunchSignal::Exited{std::nullopt}};
  }
  return {LaunchSignal::Phase{LaunchPhase::Verifying},
          LaunchSignal::Failed{tervane_core::launching::launcher::launch_failure(
              tervane_core::ServiceError::sign_in_again("Steve"))}};
}

// The case counts and no sample is required: "details" alone passes and gets the sign-in sample,
// while "exited-Details" does not pass.
bool opens_details(std::string_view value) { return value.ends_with(details_suffix); }

void apply_sample(tervane_ui::shell::LauncherShell& shell, const tervane_ui::live::LibraryCard& card,
                  std::string_view value) {
  namespace presentation = tervane_ui::home::presentation;
  // An exact match, so "away-details" leaves the route as it is.
  if (value == "away") shell.navigation().select_route(tervane_ui::route::Route::Library);
  presentation::Subject subject{.name = card.name,
                                .meta = card.meta + " \u00B7 " + card.played,
                                .game = card.id,
                                .scene = card.cover_variant};
  // The launch has to be begun before the signals, which are applied under the same game id as
  // this subject.
  shell.set_home(presentation::HomePresentation::begin_launch({presentation::Continue{std::move(subject)}}));
  for (const auto& signal : sample_signals(value)) shell.apply_launch_signal(card.id, signal);
}

void review_recovery(const wiring::Wiring& wiring, QWidget* window, std::string value) {
  if (!wiring.shell || !wiring.worker.service || !wiring.worker.pool) return;
  // Read before the worker starts, so the review stays with the game that was current at the call
  // even if the choice changes meanwhile.
  auto current = wiring.worker.service->context().get().current_instance;
  auto task = wiring.worker.spawn([service = wiring.worker.service] {
    return service->instance_library().library().instances;
  });
  // The closure holds the step guard for as long as it lives, which covers the wait for the worker
  // and the callback itself.
  tervane_ui::runtime::answer<Records>(
      std::move(task), wiring.shell.data(),
      [shell = wiring.shell, main = QPointer<QWidget>(window), current = std::move(current),
       value = std::move(value), guard = switches::step_guard()](std::optional<Records> records) {
        if (!records || !current || !shell) return;
        const auto cards = tervane_ui::live::library_cards(*records, tervane_core::clock::now());
        const auto card = std::ranges::find(cards, *current, &tervane_ui::live::LibraryCard::id);
        // The current id may name a game that the records just read do not hold; Home is then left
        // untouched.
        if (card == cards.end()) return;
        apply_sample(*shell, *card, value);
        if (opens_details(value) && main) shell->technical_details(main);
      });
}

}  // namespace tervane_app::live::recovery_review
