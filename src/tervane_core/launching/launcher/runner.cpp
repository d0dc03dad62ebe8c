/*
 * Takes a launch request through to the game's exit: it loads the release, installs what is
 * missing, finishes Forge-type loaders, chooses a Java runtime, runs the game and forwards its
 * output. Progress and output go to one updates channel, while errors travel back as return values
 * until launch turns them into a closing signal. The order is fixed by what each step needs: Java
 * is chosen from the launch plan, loader processors work on installed files, and the before-launch
 * command and settings callback run before the output file is opened. Cancellation is checked
 * between the long steps.
 */
#include "tervane_core/launching/launcher/runner.hpp"

#include <chrono>
#include <fstream>
#include <future>
#include <iterator>

#include <fmt/format.h>

#include "tervane_core/display.hpp"
#include "tervane_core/launching/command_line.hpp"
#include "tervane_core/launching/launcher/output.hpp"
#include "tervane_core/launching/launcher/progress.hpp"
#include "tervane_core/launching/launcher/release.hpp"
#include "tervane_core/minecraft/forge_install.hpp"
#include "tervane_core/minecraft/install/assets.hpp"
#include "tervane_core/minecraft/install/installer.hpp"
#include "tervane_core/minecraft/install/plan.hpp"
#include "tervane_core/minecraft/repair.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_error.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_minecraft/environment.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::launching::launcher {

namespace fs = std::filesystem;
namespace tt = tervane_transfer;
namespace install = minecraft::install;
using tervane_runtime::Channel;

namespace {

constexpr std::string_view application_name = "Tervanex";
// Given to the game as quickPlayPath for worlds and servers alike.
constexpr std::string_view quick_play_path = "quickPlay/tervane.json";
// Bounds the after-exit command, which the launch's token cannot stop. The before-launch command
// has no time limit but does obey the token.
constexpr std::chrono::seconds after_exit_limit{60};

void send_phase(Channel<LaunchUpdate>& updates, LaunchPhase phase) {
  updates.send(LaunchUpdate::signal(LaunchSignal::Phase{phase}));
}

// For text handed to the game and to hooks. File access keeps the original path, because the
// conversion may lose bytes that are not valid UTF-8.
std::string path_text(const fs::path& path) { return tervane_text::lossy_utf8(path.string()); }

// Launch updates for the installer's stages: phases and item counts of the launch screen.
class StageProgress {
 public:
  // Keeps references only, so the plan and the channel must outlive it.
  StageProgress(const install::InstallationPlan& plan, Channel<LaunchUpdate>& updates)
      : plan_(plan), updates_(updates) {}

  // Called on the same thread as completed_transfer, the one that polls in run_installer, so the
  // counters need no lock.
  void handle(const install::InstallEvent& event) {
    using install::InstallStage;
    if (const auto* started = std::get_if<install::InstallEvent::StageStarted>(&event.value)) {
      switch (started->stage) {
        case InstallStage::InitialTransfers:
          send_phase(updates_, LaunchPhase::Libraries);
          begin(plan_.artifacts.size());
          return;
        case InstallStage::AssetTransfers:
          send_phase(updates_, LaunchPhase::Assets);
          // Counted when the stage starts and not in the constructor, when the asset catalogue
          // might not be on disk yet.
          begin(asset_total());
          return;
        case InstallStage::AssetCatalogDecode:
        case InstallStage::AssetViews:
          // Transfers that finish during a stage without its own count must not move the previous
          // stage's numbers.
          counting_ = false;
          send_phase(updates_, LaunchPhase::Assets);
          return;
        default:
          counting_ = false;
          send_phase(updates_, LaunchPhase::Starting);
          return;
      }
    }
    if (const auto* completed = std::get_if<install::InstallEvent::StageCompleted>(&event.value)) {
      if (completed->stage == InstallStage::InitialTransfers || completed->stage == InstallStage::AssetViews) {
        // Fills the bar even when the stage had nothing to do: a count of 0 is sent as 1 of 1, a
        // count of 240 as 240 of 240.
        const std::uint64_t n = std::max<std::uint64_t>(completed->count, 1);
        updates_.send(LaunchUpdate::signal(LaunchSignal::Item{n, n}));
      }
      return;
    }
    // Passes on the installer's own text for the stage. The error that execute returns travels
    // separately, through run_installer to launch.
    if (const auto* failed = std::get_if<install::InstallEvent::StageFailed>(&event.value)) {
      updates_.send(LaunchUpdate::signal(LaunchSignal::Failed{LaunchFailure::Reported{std::nullopt, failed->message}}));
    }
  }

  void completed_transfer() {
    if (!counting_) return;
    // Finished events are not matched to planned items, so the count is capped: at 10 of 10 one
    // more event still sends 10 of 10.
    done_ = std::min(done_ + 1, total_);
    updates_.send(LaunchUpdate::signal(LaunchSignal::Item{done_, total_}));
  }

 private:
  void begin(std::uint64_t total) {
    // A total of zero switches counting off, so the phase is shown without numbers and later
    // transfers are ignored until the next stage begins.
    counting_ = total != 0;
    done_ = 0;
    total_ = total;
    if (counting_) updates_.send(LaunchUpdate::signal(LaunchSignal::Item{0, total}));
  }

  // Yields 0 when the plan has no asset catalogue or the file cannot be opened or decoded. That
  // costs the screen its item count but does not fail the installation.
  std::uint64_t asset_total() const {
    const install::PlannedArtifact* catalog = plan_.asset_catalog_artifact();
    if (catalog == nullptr) return 0;
    std::ifstream in(catalog->request.destination, std::ios::binary);
    if (!in) return 0;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto index = install::AssetIndex::decode_json(text);
    return index ? index->unique_objects().size() : 0;
  }

  const install::InstallationPlan& plan_;
  Channel<LaunchUpdate>& updates_;
  // True only while a stage with a known, non-zero total is running.
  bool counting_ = false;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
};

// Decides whether the installer has to run at all. A missing manifest is enough, even with every
// other file in place, because later launches read the merged release from it. A scan that fails
// also counts as a need to install.
bool needs_install(const install::InstallationPlan& plan) {
  // The error code overload makes an unreadable path count as missing instead of throwing out of
  // the launch.
  std::error_code ec;
  if (!fs::is_regular_file(plan.manifest_path, ec)) return true;
  auto repair = minecraft::repair::InstallationVerifier::scan(plan);
  return !repair || !repair->artifacts.empty() || repair->natives_folder.has_value();
}

// Runs the installation on a second thread while this one turns its events into launch updates.
// The lambda borrows the arguments by reference, which holds because this function does not return
// before the run has ended.
std::expected<void, LaunchServiceError> run_installer(const install::Installer& installer,
                                                      const install::InstallationPlan& plan,
                                                      Channel<LaunchUpdate>& updates,
                                                      const tt::CancellationToken& token) {
  // Both subscriptions are made before the run starts, so that its first stage and transfer events
  // are not missed.
  auto stages = installer.subscribe();
  auto transfers = installer.engine().subscribe();
  StageProgress progress(plan, updates);
  // The async policy is required: a deferred run would report deferred from wait_for, never ready,
  // and the loop below would not end.
  auto run = std::async(std::launch::async, [&] { return installer.execute(plan, token); });
  while (run.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    bool any = false;
    // Drains until the queue is empty or closed. A result that is neither but carries no event is
    // skipped, and the draining goes on.
    for (auto event = stages.try_recv(); !event.empty() && !event.closed(); event = stages.try_recv()) {
      if (event) progress.handle(event.value());
      any = true;
    }
    for (auto event = transfers.try_recv(); !event.empty() && !event.closed(); event = transfers.try_recv()) {
      if (event && std::holds_alternative<tt::TransferEvent::Finished>(event.value().value))
        progress.completed_transfer();
      any = true;
    }
    // Waits on the run itself and not with a plain sleep, so its end cuts the pause short. While
    // idle, events are picked up about every 20 milliseconds.
    if (!any) run.wait_for(std::chrono::milliseconds(20));
  }
  // Stage events sent between the last poll and the end of the run are still queued here, among
  // them possibly the failure text or a final count.
  for (auto event = stages.try_recv(); !event.empty() && !event.closed(); event = stages.try_recv()) {
    if (event) progress.handle(event.value());
  }
  auto report = run.get();
  if (report) return {};
  // Cancellation keeps its own kind all the way up, so launch reports a stop and not a failure.
  if (report.error().kind() == install::InstallError::Kind::Cancelled)
    return std::unexpected(LaunchServiceError::cancelled());
  return std::unexpected(LaunchServiceError::install(report.error()));
}

// The lines arrive together after the command has ended, each still marked with the stream it came
// from.
void send_hook_lines(const HookOutcome& outcome, Channel<LaunchUpdate>& updates) {
  for (const auto& [stream, text] : outcome.lines) updates.send(LaunchUpdate::line(stream, text));
}

// Splits at the last colon, for releases that take host and port as separate arguments.
// "localhost:25566" gives port 25566; "localhost:70000" and "localhost:abc" keep the host and
// leave the port at its default. Every path returns a value, which launch_inner relies on when it
// dereferences the result.
std::optional<LegacyServer> legacy_server(std::string_view address) {
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return LegacyServer{std::string(address)};
  LegacyServer server{std::string(address.substr(0, colon))};
  const std::string_view port = address.substr(colon + 1);
  std::uint32_t value = 0;
  // Five digits give at most 99999, which fits 32 bits. A longer text may wrap in the loop, but it
  // has already been ruled out here.
  bool number = !port.empty() && port.size() <= 5;
  for (char c : port) {
    if (c < '0' || c > '9')
      number = false;
    else
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // The range is compared before narrowing, since 70000 cast to 16 bits would become port 4464.
  if (number && value <= 65535) server.port = static_cast<std::uint16_t>(value);
  return server;
}

}  // namespace

// Keeps a pointer to the network, which must therefore outlive the launcher; the other arguments
// are moved in.
Launcher::Launcher(const network::Network& network, tt::SourceChain chain, std::string asset_base,
                   std::shared_ptr<JavaRequests> java_installer)
    : network_(&network),
      chain_(std::move(chain)),
      asset_base_(std::move(asset_base)),
      java_(std::move(java_installer)) {}

// A second call replaces the first callback. launch_inner hands it to the forwarder that follows
// the game's events.
Launcher& Launcher::on_spawned(std::function<void()> notify) {
  spawned_ = std::move(notify);
  return *this;
}

// The callback runs after the before-launch command has succeeded and before the game starts. Its
// error text ends the launch.
Launcher& Launcher::before_start(std::function<std::expected<void, std::string>()> prepare_settings) {
  before_start_ = std::move(prepare_settings);
  return *this;
}

// Produces the final launch plan and makes sure the files it names are installed. The plan is
// built first because the installation is derived from it, and may be built a second time once the
// assets folder is known.
std::expected<tervane_minecraft::LaunchPlan, LaunchServiceError> Launcher::prepare(
    const LaunchRequest& request, Channel<LaunchUpdate>& updates, const tt::CancellationToken& token) const {
  send_phase(updates, LaunchPhase::Verifying);
  const auto& settings = request.record.settings;
  // Each limit falls back on its own, so the pair may mix sources: an instance maximum of 1024 can
  // meet a default minimum of 2048. That is why the check comes after the choice, and before
  // anything is fetched.
  const auto min_mb = settings.min_memory_mb ? settings.min_memory_mb : request.default_min_memory_mb;
  const auto max_mb = settings.max_memory_mb ? settings.max_memory_mb : request.default_max_memory_mb;
  if (!settings::validate_memory(min_mb, max_mb)) return std::unexpected(LaunchServiceError::memory_out_of_range());

  auto release =
      load_release(network_->fetcher(), chain_, request.record,
                   {request.directories.versions, request.release, request.loader_url, request.endpoints}, token);
  if (!release) return std::unexpected(release.error());
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());

  auto context = request.session.apply(
      tervane_minecraft::LaunchContext(tervane_minecraft::HostProfile::current(), request.directories)
          .with_value("version_type", std::string(application_name)));
  const auto* world = request.target ? std::get_if<settings::QuickPlayWorld>(&*request.target) : nullptr;
  const auto* server = request.target ? std::get_if<settings::QuickPlayServer>(&*request.target) : nullptr;
  if (world != nullptr) {
    // The folder must exist and its name must be one plain component. "../mods" may well lead to a
    // real folder, but it is still reported as a missing world.
    std::error_code ec;
    if (!fs::is_directory(request.directories.game / "saves" / world->name, ec) ||
        !storage::is_plain_component(world->name)) {
      return std::unexpected(LaunchServiceError::world_missing(world->name));
    }
    // The features switch on the release's conditional quick play arguments, and the values fill
    // their placeholders.
    context = std::move(context)
                  .with_feature("has_quick_plays_support", true)
                  .with_feature("is_quick_play_singleplayer", true)
                  .with_value("quickPlayPath", std::string(quick_play_path))
                  .with_value("quickPlaySingleplayer", world->name);
  } else if (server != nullptr) {
    context = std::move(context)
                  .with_feature("has_quick_plays_support", true)
                  .with_feature("is_quick_play_multiplayer", true)
                  .with_value("quickPlayPath", std::string(quick_play_path))
                  .with_value("quickPlayMultiplayer", server->address);
  }

  auto plan = release->build_launch_plan(context);
  if (!plan) return std::unexpected(LaunchServiceError::launch(plan.error()));
  // A release without quick play support gives a plan lacking this argument, and a world has no
  // other way to be opened. A server does, so that case is left to launch_inner.
  if (world != nullptr &&
      std::ranges::find(plan->game_arguments, "--quickPlaySingleplayer") == plan->game_arguments.end()) {
    return std::unexpected(LaunchServiceError::quick_play_unsupported("singleplayer"));
  }

  auto installation =
      install::InstallationPlan::build(*release, *plan, request.directories, chain_, std::nullopt, asset_base_);
  if (!installation) return std::unexpected(LaunchServiceError::install(installation.error()));
  if (needs_install(*installation)) {
    const install::Installer installer(network_->transfer_engine());
    if (auto installed = run_installer(installer, *installation, updates, token); !installed) {
      return std::unexpected(installed.error());
    }
  }

  // This folder is known only from the installation plan, which itself needed a launch plan. The
  // launch plan is therefore rebuilt from the same context with the folder added, keeping the
  // session and quick play values.
  if (auto folder = installation->virtual_assets_directory()) {
    context = std::move(context).with_value("game_assets", path_text(*folder));
    plan = release->build_launch_plan(context);
    if (!plan) return std::unexpected(LaunchServiceError::launch(plan.error()));
  }
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());
  // Must follow the installation, because the processors work on the installed libraries and game
  // jar.
  if (request.record.loader == instances::Loader::Forge || request.record.loader == instances::Loader::NeoForge) {
    if (auto finished = finish_loader(request, *plan, updates, token); !finished)
      return std::unexpected(finished.error());
  }
  return std::move(*plan);
}

// Runs the installer's processors unless their results are already in the libraries folder. The
// installer jar is obtained and read on each launch, since its profile is what says which results
// to look for.
std::expected<void, LaunchServiceError> Launcher::finish_loader(const LaunchRequest& request,
                                                                const tervane_minecraft::LaunchPlan& plan,
                                                                Channel<LaunchUpdate>& updates,
                                                                const tt::CancellationToken& token) const {
  namespace forge = minecraft::forge_install;
  const auto failure = [](const forge::ForgeError& error) {
    if (error.kind() == forge::ForgeError::Kind::Cancelled) return LaunchServiceError::cancelled();
    return LaunchServiceError::forge(error);
  };
  const auto& record = request.record;
  // The id becomes folder and file names below, so it goes through the same check as in
  // load_release.
  auto id = checked_release_id(record);
  if (!id) return std::unexpected(id.error());
  const ReleaseSources sources{request.directories.versions, request.release, request.loader_url, request.endpoints};
  auto jar = ensure_installer(network_->fetcher(), chain_, record, sources, token);
  if (!jar) return std::unexpected(jar.error());
  auto installer = forge::read_installer(*jar);
  if (!installer) return std::unexpected(failure(installer.error()));
  const forge::InstallProfile& profile = installer->profile;
  const fs::path& libraries = request.directories.libraries;
  if (forge::patched(profile, libraries)) return {};

  const auto note = [&](std::string_view text) {
    updates.send(LaunchUpdate::line(LogStream::Stdout, std::string(text)));
  };
  note("preparing the loader from its installer");
  // The installer's libraries are placed first because the processors are run from them.
  if (auto placed = forge::place_libraries(profile, *jar, libraries, network_->transfer_engine(), chain_, token);
      !placed) {
    return std::unexpected(failure(placed.error()));
  }
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());

  // Java is chosen only once processors really have to run. launch_inner asks again for the game
  // itself, with the same needs and settings.
  auto choice = java_.java_for(java::JavaNeeds::of_plan(record, plan), record.settings.java_path, request.runtimes,
                               updates, token);
  if (!choice) return std::unexpected(choice.error());

  const fs::path& versions = request.directories.versions;
  // The root is the folder above versions: "meta/versions" gives "meta". A path without a parent,
  // or one that is its own parent such as "/", is used as it is.
  const fs::path root =
      versions.has_parent_path() && versions.parent_path() != versions ? versions.parent_path() : versions;
  const forge::ProcessorPaths paths{
      .installer = *jar,
      .libraries = libraries,
      .minecraft_jar = versions / *id / (*id + ".jar"),
      .root = root,
      .work = versions / *id / "installer-work",
  };
  auto done = forge::complete_processors(profile, paths, record.game_version, choice->runtime.java, note, token);
  if (!done) return std::unexpected(failure(done.error()));
  return {};
}

// Sends the closing signal for a launch that did not succeed and still returns the error, so the
// caller and the launch screen both learn of it. A normal exit adds no signal here.
std::expected<GameExit, LaunchServiceError> Launcher::launch(LaunchRequest request, Channel<LaunchUpdate>& updates,
                                                             const tt::CancellationToken& token) const {
  auto result = launch_inner(request, updates, token);
  if (!result) {
    if (result.error().kind() == LaunchServiceError::Kind::Cancelled) {
      updates.send(LaunchUpdate::signal(LaunchSignal::Stopped{}));
    } else {
      updates.send(LaunchUpdate::signal(LaunchSignal::Failed{result.error().failure()}));
    }
  }
  return result;
}

std::expected<GameExit, LaunchServiceError> Launcher::launch_inner(const LaunchRequest& request,
                                                                   Channel<LaunchUpdate>& updates,
                                                                   const tt::CancellationToken& token) const {
  auto plan = prepare(request, updates, token);
  if (!plan) return std::unexpected(plan.error());

  const auto& record = request.record;
  auto choice = java_.java_for(java::JavaNeeds::of_plan(record, *plan), record.settings.java_path, request.runtimes,
                               updates, token);
  if (!choice) return std::unexpected(choice.error());
  const java::JavaRuntime& runtime = choice->runtime;

  const settings::LaunchTuning tuning = settings::LaunchTuning::for_instance(
      request.launch_defaults, record.settings.jvm_arguments, record.settings.launch);
  const EnvironmentPairs variables{
      {"INST_ID", record.id},
      {"INST_NAME", record.name},
      {"INST_DIR", path_text(request.directories.game)},
      {"INST_JAVA", path_text(runtime.java)},
      {"INST_MC_VERSION", record.game_version},
      {"INST_LOADER",
       std::string(record.loader == instances::Loader::Vanilla ? "vanilla" : instances::release_word(record.loader))},
  };
  // The same fallback as in prepare, which has already validated this pair.
  const auto min_mb = record.settings.min_memory_mb ? record.settings.min_memory_mb : request.default_min_memory_mb;
  const auto max_mb = record.settings.max_memory_mb ? record.settings.max_memory_mb : request.default_max_memory_mb;
  GameOptions options = GameOptions(runtime.java)
                            .with_memory(min_mb, max_mb)
                            .with_tuning(tuning)
                            .with_agent_arguments(request.session.jvm_arguments());
  // Added after the tuning, so pairs already present come first. The game and both hooks receive
  // these variables.
  options.environment.insert(options.environment.end(), variables.begin(), variables.end());
  if (const auto* server = request.target ? std::get_if<settings::QuickPlayServer>(&*request.target) : nullptr) {
    // The plan's arguments, not the game version, decide: without the quick play argument the
    // address is passed as a separate host and port.
    if (std::ranges::find(plan->game_arguments, "--quickPlayMultiplayer") == plan->game_arguments.end()) {
      auto legacy = legacy_server(server->address);
      options = std::move(options).with_legacy_server(legacy->host, legacy->port);
    }
  }
  const EnvironmentPairs hook_environment = options.environment;
  const fs::path& folder = request.directories.game;

  if (tuning.pre_launch) {
    auto hook = run_hook(*tuning.pre_launch, folder, hook_environment, std::nullopt, token);
    if (!hook) return std::unexpected(LaunchServiceError::process(hook.error()));
    // Sent before the outcome is judged, so that a command that failed still shows its output.
    send_hook_lines(*hook, updates);
    // Checked ahead of the exit code, because a command stopped by cancellation would otherwise be
    // reported as a failed hook.
    if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());
    if (hook->stopped || hook->code != 0) {
      return std::unexpected(LaunchServiceError::hook("before launch", hook->code, hook->stopped));
    }
  }
  if (before_start_) {
    if (auto ready = before_start_(); !ready) return std::unexpected(LaunchServiceError::message(ready.error()));
  }
  if (token.is_cancelled()) return std::unexpected(LaunchServiceError::cancelled());

  // Stays empty when the file cannot be created. The game then runs without a kept log, and a line
  // tells the user so.
  std::optional<OutputFile> file;
  if (auto created = OutputFile::create(folder, heading(record, runtime, std::chrono::system_clock::now()))) {
    file.emplace(std::move(*created));
  } else {
    updates.send(LaunchUpdate::line(LogStream::Stderr, fmt::format("could not keep the game's output in logs/{}: {}",
                                                                   output_file_name, created.error().message())));
  }
  // Written while the file is still held here, ahead of the game's own output; it is moved into
  // the forwarder just below.
  for (const std::string& note : request.session.notes) {
    if (file) file->note(note);
    updates.send(LaunchUpdate::line(LogStream::Stderr, note));
  }
  send_phase(updates, LaunchPhase::Starting);

  const std::vector<std::string> command = command_line(*plan, options);
  Channel<GameEvent> events;
  GameForwarder forwarder = GameForwarder::recording(std::move(file));
  // Written by the runner thread and read only after the inner block has ended, where the
  // jthread's destructor joins it. Reading it inside the block would be a data race.
  std::expected<GameExit, ProcessError> exit;
  {
    std::jthread runner([&] {
      exit = run_with_environment(options.start_grace, command, folder, options.environment, events, token);
      // Closing the channel tells the forwarding thread that no more events will come once the
      // process has ended.
      events.close();
    });
    forwarder.forward_all(events, updates, spawned_);
  }
  // Only an error in running the process ends the launch here. A game that ran goes on to the
  // after-exit command, however it ended.
  if (!exit) return std::unexpected(LaunchServiceError::process(exit.error()));
  while (auto event = events.try_recv()) forwarder.forward(std::move(*event), updates);

  if (tuning.post_exit) {
    const tt::CancellationToken own;  // cancelling the launch must not stop it
    auto hook = run_hook(*tuning.post_exit, folder, hook_environment, after_exit_limit, own);
    // The game has already exited, so trouble with this command is only shown as lines and does
    // not change the returned result.
    if (!hook) {
      updates.send(LaunchUpdate::line(LogStream::Stderr, LaunchServiceError::process(hook.error()).message()));
    } else {
      send_hook_lines(*hook, updates);
      if (hook->stopped || hook->code != 0) {
        updates.send(LaunchUpdate::line(LogStream::Stderr,
                                        LaunchServiceError::hook("after exit", hook->code, hook->stopped).message()));
      }
    }
  }
  return std::move(*exit);
}

}  // namespace tervane_core::launching::launcher
