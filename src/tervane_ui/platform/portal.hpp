// The desktop portal's colour scheme (org.freedesktop.appearance "color-scheme") over the
// session bus: the desktop's wish for a light or dark look, and its changes.
//
//   ask_color_scheme_ahead();                                // once the application exists
//   if (auto tone = portal_color_scheme()) use(*tone);      // none: no portal, no preference
//   auto* watch = new AppearanceWatch(window);               // `changed` on every flip
//   settle_color_scheme_question();                          // before the application goes
//
// The question asked ahead is answered while the program starts, so the first window does not
// wait on the portal. Once a watch follows the portal's changes, its last value is the answer
// and the portal is not asked again; a bus with no portal is asked once. A flip the platform
// theme announces asks again.
// Without a session bus or a portal there is no value and no signal from it; the watch still
// reports the platform palette's changes, which is how other desktops announce a flip.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

#include "tervane_ui/theme/spec.hpp"

class QDBusConnection;
class QDBusMessage;

namespace tervane_ui::platform {

// The portal's value: 1 prefers dark, 2 prefers light, anything else states no preference.
std::optional<theme::spec::Tone> tone_of_color_scheme(std::uint32_t value);

// The colour scheme of the portal on one bus (the program's is the session bus's).
class PortalScheme {
 public:
  explicit PortalScheme(const QDBusConnection& bus);
  ~PortalScheme();
  PortalScheme(const PortalScheme&) = delete;
  PortalScheme& operator=(const PortalScheme&) = delete;
  // The session bus's; made on first use, which must come after the application object.
  static PortalScheme& session();

  // Sends the question without waiting; the next read takes its answer.
  void ask_ahead();
  // The answer asked ahead, the value a watch last heard, or else the portal's answer now (a
  // short bounded call).
  std::optional<theme::spec::Tone> read();

  const QDBusConnection& bus() const;

 private:
  friend class AppearanceWatch;
  void follow(int watches);
  void heard(std::optional<theme::spec::Tone> tone);
  void forget();

  struct State;
  std::unique_ptr<State> state_;
};

// The session bus's: asked ahead from a thread that connects to the bus, and read. The thread
// is done with before the first read, and must be settled before the application goes.
void ask_color_scheme_ahead();
void settle_color_scheme_question();
std::optional<theme::spec::Tone> portal_color_scheme();

class AppearanceWatch : public QObject {
  Q_OBJECT

 public:
  explicit AppearanceWatch(QObject* parent = nullptr);
  AppearanceWatch(QObject* parent, PortalScheme& portal);
  ~AppearanceWatch() override;
  // Reports a change as the desktop would (tests flip the system this way).
  void notify() { emit changed(); }
  // Whether the portal's changes reach this watch.
  bool follows_portal() const { return following_; }

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  // The signal's arguments: the settings' namespace, the key and the new value.
  void setting_changed(const QDBusMessage& message);

 private:
  PortalScheme& portal_;
  bool following_ = false;
  bool pending_ = false;
};

}  // namespace tervane_ui::platform
