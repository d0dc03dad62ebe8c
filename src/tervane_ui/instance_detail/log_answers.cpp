// The diagnostics side of a game's page: the log viewer's choices and answers, its analysis,
// the files part's listing and the crash of a play session.
#include <algorithm>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/diagnostics/helpers.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::instance_detail {

namespace logs = diagnostics::logs;

// The flag alone is not enough: choose_log and open_inspected_crash set it for files too, where
// there is no running output to follow.
bool InstanceDetailView::following() const {
  return log_follow_ && logs::is_live(log_source_) && output_.has_value();
}

// An opened file wins: once log_read_ is set, its text or null is the answer, so a file still
// being read or failed does not show another log's text. Without one, the live source gives
// live_text_ while there is output and falls back to the latest log when there is none.
logs::SharedText InstanceDetailView::current_log_text() const {
  if (log_read_) {
    const auto* ready = std::get_if<logs::read::Ready>(&log_read_->state);
    return ready != nullptr ? ready->text : nullptr;
  }
  const bool first = logs::is_live(log_source_);
  if (first && output_) return live_text_;
  const bool latest = first || std::holds_alternative<intent::GameLogSource::Latest>(log_source_.value);
  if (latest && logs_ && *logs_) return latest_text_;
  return nullptr;
}

std::vector<logs::SourceEntry> InstanceDetailView::log_entries(std::uint64_t now) const {
  if (!logs_ || !*logs_) return {};
  return logs::source_entries(**logs_, output_.has_value(), now);
}

std::shared_ptr<const logs::ShownRows> InstanceDetailView::shown_log_rows() {
  return line_cache_.rows(current_log_text(), log_search_, log_levels_, logs::is_crash(log_source_));
}

void InstanceDetailView::choose_diagnostics(std::size_t part, QWidget* window) {
  // Parts are 0 problems, 1 logs and 2 files; a larger number is cut to 2, so 7 opens the files
  // part and ensure asks for that section.
  diagnostics_view = std::min<std::size_t>(part, 2);
  redraw();
  ensure(diagnostics_view == 0 ? Section::Problems : diagnostics_view == 1 ? Section::Logs : Section::Files, window);
}

void InstanceDetailView::choose_log(const intent::GameLogSource& source, QWidget* window) {
  if (source == log_source_) return;
  log_source_ = source;
  log_read_.reset();
  log_follow_ = true;
  log_scroll = 0;
  if (logs::is_live(source)) {
    redraw();
    return;
  }
  // Set before the intent goes out, because an answer coming back during ask would otherwise be
  // overwritten with Reading. The live source above leaves log_read_ empty, which lets
  // current_log_text use the output.
  log_read_ = logs::LogRead{.file = logs::file_of(source), .state = logs::read::Reading{}};
  ask(intent::ReadLog{.source = source}, window);
  redraw();
}

void InstanceDetailView::log_arrived(const intent::GameLogSource& source, Answer<std::string> outcome) {
  // An answer for a source left in the meantime is dropped: choose A, then B, and A's text no
  // longer matches log_source_. The live source takes no file's answer, because a set log_read_
  // would hide the output.
  if (source != log_source_ || logs::is_live(source)) return;
  logs::LogRead read{.file = logs::file_of(source), .state = logs::read::Reading{}};
  if (outcome) {
    read.state = logs::read::Ready{.text = std::make_shared<const std::string>(std::move(*outcome)), .findings = {}};
  } else {
    read.state = logs::read::Failed{.message = std::move(outcome.error())};
  }
  log_read_ = std::move(read);
  redraw();
}

void InstanceDetailView::set_log_levels(logs::Levels levels) {
  log_levels_ = static_cast<logs::Levels>(levels & logs::all_levels);
  redraw();
}

void InstanceDetailView::set_log_search(std::string text) {
  if (text == log_search_) return;
  log_search_ = std::move(text);
  redraw();
}

void InstanceDetailView::set_files_search(std::string text) {
  if (text == files_search_) return;
  files_search_ = std::move(text);
  redraw();
}

void InstanceDetailView::stop_following() {
  if (!following()) return;
  log_follow_ = false;
  redraw();
}

void InstanceDetailView::go_to_bottom() {
  log_follow_ = true;
  redraw();
}

bool InstanceDetailView::copy_log() {
  const auto rows = shown_log_rows();
  // Copies the rows left by the search and level filters, not the whole text. No text and no
  // matching row both end in the error message and false.
  const std::string text = rows->text ? logs::joined(rows->lines) : std::string();
  if (text.empty()) {
    toast::post(toast::Toast::error(i18n::said("instance-log-copy-empty")));
    return false;
  }
  toast::copy_text(text);
  toast::post(toast::Toast::success(i18n::said("instance-log-copied")));
  return true;
}

void InstanceDetailView::export_log(QWidget* window) {
  const auto text = current_log_text();
  ask(intent::ExportLogs{.source = logs::export_source(log_source_, output_.has_value()),
                         .text = text ? *text : std::string()},
      window);
}

std::optional<std::uint64_t> InstanceDetailView::open_log_analysis(QWidget* window) {
  const auto text = current_log_text();
  if (!text) return std::nullopt;
  // The number ties an answer to its analysis: if 4 is opened while 3 still runs, log_analysis_
  // carries 4 and the answer to 3 is dropped on arrival. close_log_analysis compares it in the
  // same way.
  const std::uint64_t request = ++analysis_requests_;
  log_analysis_ = logs::LogAnalysis{.label = logs::analysis_label(log_source_, output_.has_value()),
                                    .request = request,
                                    .state = logs::analysis::Running{}};
  ask(intent::AnalyzeLog{.text = *text, .serial = request, .crash = logs::is_crash(log_source_)}, window);
  redraw();
  return request;
}

void InstanceDetailView::close_log_analysis(std::uint64_t request) {
  if (!log_analysis_ || log_analysis_->request != request) return;
  log_analysis_.reset();
  redraw();
}

void InstanceDetailView::log_analysis_arrived(std::uint64_t serial, Answer<Findings> outcome) {
  if (!log_analysis_ || log_analysis_->request != serial) return;
  if (outcome) {
    log_analysis_->state =
        logs::analysis::Ready{.snapshot = std::move(outcome->first), .findings = std::move(outcome->second)};
  } else {
    log_analysis_->state = logs::analysis::Failed{.message = std::move(outcome.error())};
  }
  // Runs before the redraw, so findings of plug-ins that are not enabled are not drawn first and
  // removed later.
  filter_plugin_results();
  redraw();
}

void InstanceDetailView::crash_arrived(const std::string& file, Answer<Findings> outcome) {
  // The name alone is not enough: the source must still be a crash report, so an ordinary log of
  // the same name is not replaced by this answer.
  if (!log_read_ || log_read_->file != file || !logs::is_crash(log_source_)) return;
  if (outcome) {
    log_read_->state = logs::read::Ready{.text = std::make_shared<const std::string>(std::move(outcome->first)),
                                        .findings = std::move(outcome->second)};
  } else {
    log_read_->state = logs::read::Failed{.message = std::move(outcome.error())};
  }
  filter_plugin_results();
  redraw();
}

// Until the list of enabled plug-ins is known, nothing is removed. Problems that do not come from
// a plug-in stay; those of a plug-in missing from the list are erased from the stored results, so
// turning it on again needs a fresh answer to bring them back.
void InstanceDetailView::filter_plugin_results() {
  if (!enabled_plugins_) return;
  const auto& enabled = *enabled_plugins_;
  if (problems_ && *problems_) {
    std::erase_if(**problems_, [&](const tervane_core::diagnostics::problems::Problem& problem) {
      const auto* plugin = std::get_if<tervane_core::diagnostics::problems::kind::Plugin>(&problem.kind);
      return plugin != nullptr && std::ranges::find(enabled, plugin->plugin_id) == enabled.end();
    });
  }
  if (log_read_) {
    if (auto* ready = std::get_if<logs::read::Ready>(&log_read_->state)) logs::keep_enabled(ready->findings, enabled);
  }
  if (log_analysis_) {
    if (auto* ready = std::get_if<logs::analysis::Ready>(&log_analysis_->state)) {
      logs::keep_enabled(ready->findings, enabled);
    }
  }
}

void InstanceDetailView::open_folder(const std::string& folder, QWidget* window) {
  // A listing is on its way: a second press sends nothing.
  if (is_loading(Section::Files)) return;
  loading_.push_back(Section::Files);
  ask(intent::OpenFolder{.folder = folder}, window);
  redraw();
}

void InstanceDetailView::inspect_session(std::uint64_t started, std::uint64_t seconds, QWidget* window) {
  diagnostics_view = 1;
  // The request is parked first, because the log listing may not be there yet: the call at the end
  // then returns and leaves it for a later call of open_inspected_crash. With the listing at hand
  // it is served at once.
  crash_request_ = std::pair{started, seconds};
  open_tab(static_cast<std::size_t>(Tab::Diagnostics), window);
  open_inspected_crash(window);
}

void InstanceDetailView::open_inspected_crash(QWidget* window) {
  if (!crash_request_ || !logs_ || !*logs_) return;
  // Taken out once the listing is there, so one press opens one log and a later listing does not
  // pull the viewer back to it.
  const auto taken = std::exchange(crash_request_, std::nullopt);
  if (!taken) return;
  const auto [start, length] = *taken;
  const auto& game_logs = **logs_;
  const std::uint64_t end = diagnostics::helpers::session_end(start, length);
  // A report that fits the session's span wins over the launch record below; found is its index in
  // crash_reports. crash_arrived later compares the name stored here with that of the answer.
  if (auto found = diagnostics::helpers::crash_for_session(game_logs.crash_reports, start, end)) {
    const std::string name = game_logs.crash_reports[*found].name;
    log_source_ = intent::GameLogSource::crash(name);
    log_read_ = logs::LogRead{.file = name, .state = logs::read::Reading{}};
    log_follow_ = true;
    log_scroll = 0;
    redraw();
    ask(intent::OpenCrash{.file = name}, window);
    return;
  }
  // No report: the launcher's record of the launch, for the latest session of a stopped game.
  const bool latest_session = [&] {
    if (!history_ || !*history_) return false;
    const auto& events = (*history_)->events;
    // Walked from the end, so the last session in the list decides: with sessions 100 and then
    // 200, start 100 meets 200 first and gives false. Change events are passed over.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (const auto* session = std::get_if<tervane_core::instances::SessionEvent>(&*it)) {
        return session->started == start;
      }
    }
    return false;
  }();
  // If one condition fails, the chosen source stays as it was and the logs part is simply open.
  if (!latest_session || game_logs.logs.empty() || output_ ||
      !diagnostics::helpers::output_of_session(game_logs.logs, start)) {
    return;
  }
  log_source_ = intent::GameLogSource::log(std::string(logs::output_log));
  log_read_ = logs::LogRead{.file = std::string(logs::output_log), .state = logs::read::Reading{}};
  log_follow_ = true;
  log_scroll = 0;
  redraw();
  ask(intent::ReadLog{.source = log_source_}, window);
}

}  // namespace tervane_ui::instance_detail
