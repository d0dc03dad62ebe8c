// The desktop portal's colour scheme (org.freedesktop.appearance "color-scheme") over the
// session bus: the desktop's wish for a light or dark look, and its changes.
//
//   if (auto tone = portal_color_scheme()) use(*tone);      // none: no portal, no preference
//   auto* watch = new AppearanceWatch(window);               // `changed` on every flip
//
// Without a session bus or a portal there is no value and no signal from it; the watch still
// reports the platform palette's changes, which is how other desktops announce a flip.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "tervane_ui/theme/spec.hpp"

class QDBusVariant;

namespace tervane_ui::platform {

// The portal's value: 1 prefers dark, 2 prefers light, anything else states no preference.
std::optional<theme::spec::Tone> tone_of_color_scheme(std::uint32_t value);

// Asks the portal now (a short bounded call).
std::optional<theme::spec::Tone> portal_color_scheme();

class AppearanceWatch : public QObject {
  Q_OBJECT

 public:
  explicit AppearanceWatch(QObject* parent = nullptr);
  // Reports a change as the desktop would (tests flip the system this way).
  void notify() { emit changed(); }

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void setting_changed(const QString& space, const QString& key, const QDBusVariant& value);

 private:
  bool pending_ = false;
};

}  // namespace tervane_ui::platform
