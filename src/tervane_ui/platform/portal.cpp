#include "tervane_ui/platform/portal.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QWidget>

namespace tervane_ui::platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString object_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings_interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance_space = QStringLiteral("org.freedesktop.appearance");
const QString color_scheme_key = QStringLiteral("color-scheme");
// A portal that hangs must not hold up the window.
constexpr int call_timeout_ms = 300;

// The reply's value arrives wrapped in one or two variants depending on the portal's version.
std::optional<std::uint32_t> unwrap(QVariant value) {
  for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>(); ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  bool ok = false;
  std::uint32_t number = value.toUInt(&ok);
  if (!ok) return std::nullopt;
  return number;
}

}  // namespace

std::optional<theme::spec::Tone> tone_of_color_scheme(std::uint32_t value) {
  if (value == 1) return theme::spec::Tone::Dark;
  if (value == 2) return theme::spec::Tone::Light;
  return std::nullopt;
}

std::optional<theme::spec::Tone> portal_color_scheme() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage call = QDBusMessage::createMethodCall(service, object_path, settings_interface, QStringLiteral("Read"));
  call << appearance_space << color_scheme_key;
  QDBusMessage reply = bus.call(call, QDBus::Block, call_timeout_ms);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  auto value = unwrap(reply.arguments().constFirst());
  if (!value) return std::nullopt;
  return tone_of_color_scheme(*value);
}

AppearanceWatch::AppearanceWatch(QObject* parent) : QObject(parent) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected()) {
    bus.connect(service, object_path, settings_interface, QStringLiteral("SettingChanged"), this,
                SLOT(setting_changed(QString, QString, QDBusVariant)));
  }
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool AppearanceWatch::eventFilter(QObject* watched, QEvent* event) {
  // The platform theme's change reaches every window; our own palette changes are not one.
  // One report per flip: the first window to hear it.
  if (event->type() == QEvent::ThemeChange && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow()) {
    if (!pending_) {
      pending_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            pending_ = false;
            emit changed();
          },
          Qt::QueuedConnection);
    }
  }
  return false;
}

void AppearanceWatch::setting_changed(const QString& space, const QString& key, const QDBusVariant&) {
  if (space == appearance_space && key == color_scheme_key) emit changed();
}

}  // namespace tervane_ui::platform
