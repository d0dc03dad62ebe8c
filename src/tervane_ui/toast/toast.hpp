// Toasts: the application's short messages about work started, done or failed. Any UI-thread
// code posts one to the application-wide list `Posted`; a window that hosts the overlay root
// (kit/overlay.hpp) takes them with `flush_posted` when it draws, shows each as a notification
// and logs every failure under "tervane_ui::toast".
//
//   post(Toast::error(text("collection-save-failed")).technical(error.message()));
//   flush_posted(window);             // the shell, before each drawing of its root view
//
// UI thread only; background work reaches the UI thread first (runtime/job.hpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tervane_ui::toast {

enum class ToastKind : std::uint8_t { Info, Success, Error };

struct ToastLink {
  std::string label;
  std::string address;
  bool operator==(const ToastLink&) const = default;
};

struct Toast {
  std::string message;
  std::optional<std::string> technical_details;
  std::optional<ToastLink> link_action;
  ToastKind kind = ToastKind::Info;
  bool is_sticky = false;

  static Toast info(std::string message) { return {std::move(message), {}, {}, ToastKind::Info, false}; }
  static Toast success(std::string message) { return {std::move(message), {}, {}, ToastKind::Success, false}; }
  // Every failure stays until closed.
  static Toast error(std::string message) { return {std::move(message), {}, {}, ToastKind::Error, true}; }

  Toast sticky() && {
    is_sticky = true;
    return std::move(*this);
  }
  Toast link(std::string_view label, std::string address) && {
    link_action = ToastLink{std::string(label), std::move(address)};
    return std::move(*this);
  }
  Toast technical(std::string_view detail) && {
    technical_details = std::string(detail);
    return std::move(*this);
  }
  bool operator==(const Toast&) const = default;
};

// The application-wide list of toasts waiting for a window. Changing it runs the observers once
// after the current event (several changes in one event notify once).
class Posted {
 public:
  const std::vector<Toast>& toasts() const { return toasts_; }
  // Counts the changes (appends and takes); a look that takes nothing leaves it alone.
  std::uint64_t changes() const { return changes_; }
  // Returns an id for `unobserve`.
  std::uint64_t observe(std::function<void()> observer);
  void unobserve(std::uint64_t id);

  void append(Toast toast);
  std::vector<Toast> take_all();

 private:
  void changed();

  std::vector<Toast> toasts_;
  std::uint64_t changes_ = 0;
  std::uint64_t next_observer_ = 0;
  bool notify_queued_ = false;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> observers_;
};

// The application's list (UI thread).
Posted& posted();

// Appends the toast to `Posted`.
void post(Toast toast);

// The log record of an error toast: the message without its trailing full stops (ASCII and
// ideographic), ": " and the details; without details the message unchanged.
std::string log_line(const Toast& toast);

// Whether the window hosts the overlay root that shows notifications and dialogs.
bool has_root(const QWidget* window);

// Shows every posted toast in the window when it has the root; otherwise leaves them waiting.
// The common case, nothing posted, only looks.
void flush_posted(QWidget* window);

// Shows and empties the caller's own list; leaves it alone when the window has no root.
void flush(std::vector<Toast>& toasts, QWidget* window);

// Puts the text on the clipboard as plain text.
void copy_text(std::string_view text);

}  // namespace tervane_ui::toast
