/*
 * Turns an instance id or record into file reads, problem lists, plug-in analysis and redacted
 * exports. The reading methods resolve the game, run their file work through on_blocking_pool and
 * then unwrap two layers of failure: the job's own, and the IoError of the read inside it, which
 * io_failure converts. Analysis hands text and game facts to the plug-in host, which may be null.
 * Exports build a Redactor from a settings snapshot, apply it to the text and write the result
 * last.
 */
#include "tervane_core/diagnostics/reports.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "tervane_core/plugins/plugin_host.hpp"
#include "tervane_text/utf8.hpp"

namespace tervane_core::diagnostics::reports {

namespace fs = std::filesystem;
using instances::IoError;
using problems::IoResult;
using tervane_plugin_api::analysis::AnalysisInput;
using tervane_plugin_api::analysis::AnalysisSource;
using tervane_plugin_api::analysis::GameFacts;

namespace {

// Reads of the analyzers' input: the head of a crash report, the tail of the latest log.
constexpr std::uint64_t crash_analysis_limit = 262'144;
constexpr std::uint64_t log_analysis_limit = 65'536;
// Single-file exports.
constexpr std::uint64_t export_limit = 8'388'608;

// Consumes the finding: its strings are moved into a Plugin problem. Empty evidence becomes
// nullopt, so a reader of the problem tests for presence and not for an empty string. The severity
// goes in twice, once in the kind and once as the problem's own.
Problem from_finding(plugins::analysis::PluginFinding&& finding) {
  auto& f = finding.finding;
  std::optional<std::string> evidence;
  if (!f.evidence.empty()) evidence = std::move(f.evidence);
  const auto severity = f.severity;
  return {problems::kind::Plugin{std::move(finding.plugin_id), std::move(f.id), std::move(f.title), std::move(f.detail),
                                 std::move(evidence), severity},
          severity};
}

// A file that cannot be opened gives nullopt, which export_diagnostics takes as nothing to add. An
// empty file gives an empty string and so still gets its entry. Binary mode keeps the line endings
// as stored.
std::optional<std::string> read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return tervane_text::lossy_utf8(bytes);
}

}  // namespace

// Carries the error code along with the message, so callers can still tell a missing file from
// other failures through io_code().
ServiceError io_failure(const IoError& error) { return ServiceError::io(error.message(), error.code()); }

// Works on a resolved game folder and does its file access on the calling thread, so game_log
// wraps it in a blocking job.
IoResult<std::string> read_source(const fs::path& game, const GameLogSource& source) {
  using Source = GameLogSource;
  // Live output has no file to read. Answering with an error keeps a caller from taking it for an
  // empty log.
  if (std::holds_alternative<Source::Live>(source.value)) {
    return std::unexpected(
        IoError(std::make_error_code(std::errc::io_error), "live output is supplied by the running process"));
  }
  if (std::holds_alternative<Source::Latest>(source.value)) return problems::read_game_log(game, "latest.log");
  if (const auto* log = std::get_if<Source::Log>(&source.value)) return problems::read_game_log(game, log->name);
  // Crash is the one alternative left here. A new alternative in GameLogSource needs its own
  // branch above, or this std::get throws bad_variant_access.
  return problems::read_complete_crash(game, std::get<Source::Crash>(source.value).name);
}

// Builds the path from the id of the record that was found, so an unknown id ends in the lookup's
// error before a path exists.
Result<fs::path> Diagnostics::game_folder(std::string_view id) const {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  return parts_.layout.game(record->id);
}

// The view refers to data inside the store, so the copy is made while the lock object is alive.
// The returned vector is complete before `store` is destroyed and stays usable afterwards.
std::vector<instances::InstanceRecord> Diagnostics::records() const {
  auto store = parts_.instances.lock();
  const auto view = store->instances();
  return {view.begin(), view.end()};
}

Result<GameLogs> Diagnostics::logs(std::string_view id) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  // The job captures locals by reference, which works because the runner waits for the job before
  // on_blocking_pool returns. The return type is spelled out since the branches return both
  // unexpected errors and a GameLogs.
  auto read = on_blocking_pool([&]() -> IoResult<GameLogs> {
    GameLogs out;
    auto latest = problems::read_game_log(*game, "latest.log");
    // A missing latest.log is normal for a game that has not run yet and leaves `latest` empty.
    // Another error, such as denied access, fails the whole call, as does a failed listing below.
    if (latest) {
      out.latest = std::move(*latest);
    } else if (latest.error().code() != std::errc::no_such_file_or_directory) {
      return std::unexpected(std::move(latest.error()));
    }
    auto crashes = problems::list_crash_reports(*game);
    if (!crashes) return std::unexpected(std::move(crashes.error()));
    out.crash_reports = std::move(*crashes);
    auto logs = problems::list_game_logs(*game);
    if (!logs) return std::unexpected(std::move(logs.error()));
    out.logs = std::move(*logs);
    return out;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(io_failure(read->error()));
  // The inner value is reached through a reference, so without the explicit move the logs would be
  // copied.
  return std::move(**read);
}

Result<std::string> Diagnostics::game_log(std::string_view id, const GameLogSource& source) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto read = on_blocking_pool([&] { return read_source(*game, source); });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(io_failure(read->error()));
  return std::move(**read);
}

// `relative` goes to list_dir as it came. An empty one lists the game folder itself, and one such
// as "../.." comes back as an "unsafe path" error.
Result<std::vector<FileEntry>> Diagnostics::list_files(std::string_view id, std::string_view relative) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto listed = on_blocking_pool([&] { return problems::list_dir(*game, relative); });
  if (!listed) return std::unexpected(std::move(listed.error()));
  if (!*listed) return std::unexpected(io_failure(listed->error()));
  return std::move(**listed);
}

Result<std::pair<std::string, GameFacts>> Diagnostics::crash_report(std::string_view id, std::string_view name,
                                                                    std::span<const java::JavaRuntime> runtimes) const {
  // Looks up the record itself instead of calling game_folder, since game_facts needs the whole
  // record and not just the folder.
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  const fs::path game = parts_.layout.game(record->id);
  auto read = on_blocking_pool([&]() -> IoResult<std::pair<std::string, GameFacts>> {
    auto text = problems::read_complete_crash(game, name);
    if (!text) return std::unexpected(std::move(text.error()));
    // Runs after the read has succeeded, so an unreadable report costs no gathering of facts.
    return std::pair{std::move(*text), inspect::game_facts(parts_.layout, *record, runtimes, parts_.mods)};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(io_failure(read->error()));
  return std::move(**read);
}

Result<GameFacts> Diagnostics::game_facts(const instances::InstanceRecord& record,
                                          std::span<const java::JavaRuntime> runtimes) const {
  // Gathering facts yields a plain value and no IoError, so there is one layer of failure here and
  // the pool's result can be returned as it is.
  return on_blocking_pool([&] { return inspect::game_facts(parts_.layout, record, runtimes, parts_.mods); });
}

Result<instances::HistoryRead> Diagnostics::history(std::string_view id) const {
  auto record = parts_.instances.record(id);
  if (!record) return std::unexpected(std::move(record.error()));
  // The history is found from the data root and the record's id, not from the game folder, so
  // game_folder would be of no use here.
  auto read =
      on_blocking_pool([&] { return instances::HistoryLog::for_instance(parts_.layout.root(), record->id).read(); });
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return std::unexpected(io_failure(read->error()));
  return std::move(**read);
}

// Has no way to report an error: when the analysis cannot be prepared, the caller gets the plain
// diagnosis and no sign that analyzers were skipped.
std::vector<Problem> Diagnostics::inspect_with_analysis(const instances::InstanceRecord& record,
                                                        const settings::LauncherSettings& settings,
                                                        std::span<const java::JavaRuntime> runtimes,
                                                        bool check_files) const {
  auto list = inspect::inspect(parts_.layout, record, settings, runtimes, check_files, parts_.mods);
  // LastSession in the diagnosis is the trigger for the analysis. Without this test, a crash
  // report left from an old session would be analysed again on each inspection, even after later
  // sessions ended well.
  if (!parts_.plugins ||
      std::ranges::none_of(list, [](const Problem& p) { return p.is<problems::kind::LastSession>(); }))
    return list;
  const fs::path game = inspect::launch_directories(parts_.layout, record).game;
  auto built = on_blocking_pool([&]() -> std::optional<AnalysisInput> {
    auto crashes = problems::list_crash_reports(game);
    if (!crashes) return std::nullopt;
    AnalysisInput input;
    // Taking front() as the newest report depends on list_crash_reports giving the newest first.
    // The log is read just when there is no report at all, so a report is preferred even if the
    // log is more recent.
    if (!crashes->empty()) {
      auto text = problems::read_crash_report(game, crashes->front().name, crash_analysis_limit);
      if (!text) return std::nullopt;
      input.text = std::move(*text);
      input.source = AnalysisSource::CrashReport;
    } else {
      auto text = problems::read_latest_log(game, log_analysis_limit);
      // Two cases end here: the read failed, or it succeeded and there is no latest log.
      if (!text || !*text) return std::nullopt;
      input.text = std::move(**text);
      input.source = AnalysisSource::GameLog;
    }
    input.facts = std::make_shared<const GameFacts>(inspect::game_facts(parts_.layout, record, runtimes, parts_.mods));
    return input;
  });
  // Without an input the list stands as diagnosed: the analysis only adds to it.
  if (!built) return list;
  // `built` says whether the job ran, and the optional inside says whether it found a text to
  // analyse.
  auto& input = *built;
  if (!input) return list;
  // Findings are appended before sorting, so they follow the diagnosed problems of equal severity
  // as long as the sort keeps the order of equals. Two Error findings after a NoAccount problem
  // and a LastSession one end up between the two.
  for (auto& finding : parts_.plugins->analyze(std::move(*input))) list.push_back(from_finding(std::move(finding)));
  problems::sort_by_severity(list);
  return list;
}

Result<std::pair<std::string, std::vector<plugins::analysis::PluginFinding>>> Diagnostics::analyze_game_log(
    const instances::InstanceRecord& record, const settings::LauncherSettings& settings,
    std::span<const java::JavaRuntime> runtimes, std::string_view text, bool crash) const {
  auto redactor = this->redactor(settings);
  // Has to come before the first apply, or the game folder would not be shown as "<game>" in the
  // text or the findings.
  redactor.hide_path(parts_.layout.game(record.id), "<game>");
  // Redacts before the analyzers run, so plug-ins receive the same text that the caller gets back.
  std::string clean = redactor.apply(text);
  auto facts = on_blocking_pool([&] { return inspect::game_facts(parts_.layout, record, runtimes, parts_.mods); });
  if (!facts) return std::unexpected(std::move(facts.error()));
  std::vector<plugins::analysis::PluginFinding> findings;
  if (parts_.plugins) {
    // `clean` is copied into the input because it is returned below. Without a host this step is
    // skipped and the findings stay empty.
    findings =
        parts_.plugins->analyze(AnalysisInput{clean, crash ? AnalysisSource::CrashReport : AnalysisSource::GameLog,
                                              std::make_shared<const GameFacts>(std::move(*facts))});
  }
  // Plug-ins write these strings themselves and may quote things that were not in the text, so the
  // redacted input alone does not cover them.
  for (auto& finding : findings) {
    finding.finding.title = redactor.apply(finding.finding.title);
    finding.finding.detail = redactor.apply(finding.finding.detail);
    finding.finding.evidence = redactor.apply(finding.finding.evidence);
  }
  return std::pair{std::move(clean), std::move(findings)};
}

// Works from the settings it is given and does not read the store, so export_diagnostics can
// redact with the same snapshot that it puts in the bundle.
bundle::Redactor Diagnostics::redactor(const settings::LauncherSettings& settings) const {
  auto redactor = bundle::export_redactor(settings, parts_.layout.root(), parts_.environment);
  // A plug-in's keys (the CurseForge API key) never leave in a bundle, whatever text quotes them.
  if (parts_.plugins) {
    for (const auto& plugin : parts_.plugins->list()) {
      if (!plugin.state) continue;
      // The manifest says which settings are secret and the state holds their values, so the two
      // are joined by key. A secret that has no stored value, or whose value is not text, adds
      // nothing to hide.
      for (const auto& field : plugin.manifest.settings) {
        const auto* kind = std::get_if<tervane_plugin_api::plugin::SettingKind::Text>(&field.kind.value);
        if (kind == nullptr || !kind->secret) continue;
        const auto stored = plugin.state->values.find(field.key);
        if (stored == plugin.state->values.end()) continue;
        if (const auto* text = std::get_if<tervane_plugin_api::plugin::Text>(&stored->second)) {
          redactor.hide(text->value, "<secret>");
        }
      }
    }
  }
  return redactor;
}

Result<void> Diagnostics::export_log(std::string_view id, const std::optional<std::string>& crash,
                                     const fs::path& destination) const {
  auto game = game_folder(id);
  if (!game) return std::unexpected(std::move(game.error()));
  auto redactor = this->redactor(parts_.settings->snapshot());
  auto written = on_blocking_pool([&]() -> std::expected<void, IoError> {
    std::string text;
    if (crash) {
      auto head = problems::read_crash_report(*game, *crash, export_limit);
      if (!head) return std::unexpected(std::move(head.error()));
      text = std::move(*head);
    } else {
      auto tail = problems::read_latest_log(*game, export_limit);
      if (!tail) return std::unexpected(std::move(tail.error()));
      // The read worked but there is no log. It is turned into an error so that the user gets a
      // message and not an empty export.
      if (!*tail) {
        return std::unexpected(
            IoError(std::make_error_code(std::errc::no_such_file_or_directory), "there is no log yet"));
      }
      text = std::move(**tail);
    }
    redactor.hide_path(*game, "<game>");
    return bundle::write_text(destination, redactor.apply(text));
  });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(io_failure(written->error()));
  return {};
}

Result<void> Diagnostics::export_game_log(std::string_view id, const GameLogSource& source, const fs::path& destination,
                                          const std::optional<std::string>& live_text) const {
  std::string text;
  // Live with captured text skips game_log, so the id is looked up here just to reject an unknown
  // one. Live without text falls to the other branch and gets read_source's error.
  if (std::holds_alternative<GameLogSource::Live>(source.value) && live_text) {
    if (auto record = parts_.instances.record(id); !record) return std::unexpected(std::move(record.error()));
    text = *live_text;
  } else {
    auto read = game_log(id, source);
    if (!read) return std::unexpected(std::move(read.error()));
    text = std::move(*read);
  }
  auto redactor = this->redactor(parts_.settings->snapshot());
  // Both branches above have already failed for an unknown id, so the path is built for an
  // existing game.
  redactor.hide_path(parts_.layout.game(id), "<game>");
  auto written = on_blocking_pool([&] { return bundle::write_text(destination, redactor.apply(text)); });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(io_failure(written->error()));
  return {};
}

// Collects what it can: unset providers, missing logs and unreadable files leave their entries
// out. Once collecting is over, a failed write is what makes the call fail.
Result<void> Diagnostics::export_diagnostics(const fs::path& destination) const {
  bundle::BundleFacts facts;
  if (parts_.java_installations) facts.java = parts_.java_installations();
  if (parts_.finished_tasks) facts.finished = parts_.finished_tasks(50);
  facts.settings = parts_.settings->snapshot();
  facts.records = records();
  // One redactor serves the entries of every game, so no single folder is mapped to "<game>" as in
  // the exports of one log.
  const auto redactor = this->redactor(facts.settings);

  auto entries = bundle::fact_entries(facts);
  for (const auto& record : facts.records) {
    if (auto logs = this->logs(record.id); logs && logs->latest) {
      entries.push_back({fmt::format("logs/{}-latest.log", record.id), std::move(*logs->latest)});
    }
    // An error is the usual answer for a game without captured output, and it is dropped here on
    // purpose so that the other games still get their entries.
    if (auto output = game_log(record.id, GameLogSource::log("tervane-output.log"))) {
      entries.push_back({fmt::format("logs/{}-{}", record.id, "tervane-output.log"), std::move(*output)});
    }
  }
  for (const fs::path& log : {parts_.layout.launcher_log(), parts_.layout.earlier_launcher_log()}) {
    if (auto text = read_whole(log)) entries.push_back({"launcher/" + log.filename().string(), std::move(*text)});
  }
  // Runs after the last push_back, so facts and logs are treated alike. An entry added below this
  // loop would be written unredacted.
  for (auto& entry : entries) entry.text = redactor.apply(entry.text);
  auto written = on_blocking_pool([&] { return bundle::write_bundle(destination, entries); });
  if (!written) return std::unexpected(std::move(written.error()));
  if (!*written) return std::unexpected(io_failure(written->error()));
  return {};
}

}  // namespace tervane_core::diagnostics::reports
