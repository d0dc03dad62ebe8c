/*
 * Holds the toasts that wait for a window and hands them to the window's overlay root, logging
 * errors on the way. `post` appends to the one shared `Posted`, where each append or take counts
 * as a change and queues at most one observer run. `flush_posted` takes the whole list and passes
 * it to `flush`, which logs and shows it in order.
 */
#include "tervane_ui/toast/toast.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <memory>

#include <spdlog/spdlog.h>

#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::toast {
namespace {

std::shared_ptr<spdlog::logger> toast_logger() {
  // The lookup comes first because spdlog throws when a name is registered twice.
  if (auto existing = spdlog::get("tervane_ui::toast")) return existing;
  // Same sinks as the application's log, under the module's own name.
  auto logger = spdlog::default_logger()->clone("tervane_ui::toast");
  spdlog::register_logger(logger);
  return logger;
}

}  // namespace

std::uint64_t Posted::observe(std::function<void()> observer) {
  observers_.emplace_back(next_observer_, std::move(observer));
  // Ids only count up, so an old id cannot remove a later observer.
  return next_observer_++;
}

void Posted::unobserve(std::uint64_t id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Posted::append(Toast toast) {
  toasts_.push_back(std::move(toast));
  changed();
}

std::vector<Toast> Posted::take_all() {
  std::vector<Toast> out;
  out.swap(toasts_);
  changed();
  return out;
}

void Posted::changed() {
  ++changes_;
  if (notify_queued_) return;
  notify_queued_ = true;
  runtime::post_to_ui([this] {
    // Cleared before the observers run, so a change made by one of them queues another run instead
    // of being missed.
    notify_queued_ = false;
    auto observers = observers_;  // an observer may unobserve itself
    for (auto& [id, fn] : observers) fn();
  });
}

Posted& posted() {
  static Posted list;
  return list;
}

void post(Toast toast) { posted().append(std::move(toast)); }

std::string log_line(const Toast& toast) {
  if (!toast.technical_details) return toast.message;
  std::string_view message = toast.message;
  static constexpr std::string_view ideographic = "\xE3\x80\x82";  // U+3002
  for (;;) {
    // Strips one stop per round in any mix: "Mixed.。." loses ".", then "。", then ".". The
    // ideographic stop goes as three whole bytes, which keeps the UTF-8 valid.
    if (message.ends_with('.')) {
      message.remove_suffix(1);
    } else if (message.ends_with(ideographic)) {
      message.remove_suffix(ideographic.size());
    } else {
      break;
    }
  }
  return std::string(message) + ": " + *toast.technical_details;
}

bool has_root(const QWidget* window) { return kit::OverlayRoot::of(window) != nullptr; }

void flush_posted(QWidget* window) {
  const Posted& list = posted();
  if (list.toasts().empty()) return;
  if (!has_root(window)) return;
  // Taken only after both checks, since a take empties the list and counts as a change even if
  // nothing could be shown.
  std::vector<Toast> toasts = posted().take_all();
  flush(toasts, window);
}

void flush(std::vector<Toast>& toasts, QWidget* window) {
  if (toasts.empty()) return;
  kit::OverlayRoot* root = kit::OverlayRoot::of(window);
  if (root == nullptr) return;
  std::vector<Toast> taken;
  taken.swap(toasts);
  for (Toast& toast : taken) {
    // Logged before the next line moves the toast away.
    if (toast.kind == ToastKind::Error) toast_logger()->error("{}", log_line(toast));
    root->show_toast(std::move(toast));
  }
}

void copy_text(std::string_view text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  }
}

}  // namespace tervane_ui::toast
