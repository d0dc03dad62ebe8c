#include "tervane_ui/platform/portal.hpp"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QEvent>
#include <QWidget>
#include <mutex>
#include <thread>
#include <utility>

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

namespace {

QDBusMessage read_call() {
  QDBusMessage call = QDBusMessage::createMethodCall(service, object_path, settings_interface, QStringLiteral("Read"));
  call << appearance_space << color_scheme_key;
  return call;
}

// The bus has no portal and none to start: asking again gives the same until the desktop changes.
bool no_portal(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
}

std::optional<theme::spec::Tone> tone_of_reply(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  auto value = unwrap(reply.arguments().constFirst());
  if (!value) return std::nullopt;
  return tone_of_color_scheme(*value);
}

}  // namespace

struct PortalScheme::State {
  explicit State(const QDBusConnection& bus) : bus(bus) {}
  QDBusConnection bus;
  std::mutex mutex;
  std::optional<QDBusPendingCall> ahead;
  int watches = 0;     // watches that hear the portal's changes
  bool known = false;  // a value was read or heard since
  bool absent = false; // and the bus had no portal
  std::optional<theme::spec::Tone> tone;
};

PortalScheme::PortalScheme(const QDBusConnection& bus) : state_(std::make_unique<State>(bus)) {}

PortalScheme::~PortalScheme() = default;

const QDBusConnection& PortalScheme::bus() const { return state_->bus; }

PortalScheme& PortalScheme::session() {
  // Never destroyed: a bus connection outliving the application is not torn down at exit.
  static auto* portal = new PortalScheme(QDBusConnection::sessionBus());
  return *portal;
}

void PortalScheme::ask_ahead() {
  if (!state_->bus.isConnected()) return;
  std::lock_guard lock(state_->mutex);
  if (!state_->ahead) state_->ahead = state_->bus.asyncCall(read_call(), call_timeout_ms);
}

std::optional<theme::spec::Tone> PortalScheme::read() {
  std::optional<QDBusPendingCall> ahead;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->known && (state_->watches > 0 || state_->absent)) return state_->tone;
    ahead = std::exchange(state_->ahead, std::nullopt);
  }
  QDBusMessage reply;
  if (ahead) {
    ahead->waitForFinished();
    reply = ahead->reply();
  } else {
    if (!state_->bus.isConnected()) return std::nullopt;
    reply = state_->bus.call(read_call(), QDBus::Block, call_timeout_ms);
  }
  const auto tone = tone_of_reply(reply);
  const bool absent = no_portal(reply);
  // A portal that did not answer in time, or refused, is asked again next time.
  if (reply.type() != QDBusMessage::ReplyMessage && !absent) return tone;
  std::lock_guard lock(state_->mutex);
  state_->known = true;
  state_->tone = tone;
  state_->absent = absent;
  return tone;
}

void PortalScheme::follow(int watches) {
  std::lock_guard lock(state_->mutex);
  state_->watches += watches;
}

void PortalScheme::forget() {
  std::lock_guard lock(state_->mutex);
  state_->known = false;
}

void PortalScheme::heard(std::optional<theme::spec::Tone> tone) {
  std::lock_guard lock(state_->mutex);
  state_->known = true;
  state_->tone = tone;
}

namespace {

// Connecting to the session bus takes a round trip or two, which a thread takes off the first
// window's way. Only the UI thread asks, settles and reads.
std::thread& asking() {
  static auto* thread = new std::thread;
  return *thread;
}

}  // namespace

void ask_color_scheme_ahead() {
  if (asking().joinable()) return;
  asking() = std::thread([] { PortalScheme::session().ask_ahead(); });
}

void settle_color_scheme_question() {
  if (asking().joinable()) asking().join();
}

std::optional<theme::spec::Tone> portal_color_scheme() {
  settle_color_scheme_question();
  return PortalScheme::session().read();
}

AppearanceWatch::AppearanceWatch(QObject* parent) : AppearanceWatch(parent, PortalScheme::session()) {}

AppearanceWatch::AppearanceWatch(QObject* parent, PortalScheme& portal) : QObject(parent), portal_(portal) {
  QDBusConnection bus = portal_.bus();
  if (bus.isConnected()) {
    following_ = bus.connect(service, object_path, settings_interface, QStringLiteral("SettingChanged"), this,
                             SLOT(setting_changed(QDBusMessage)));
  }
  if (following_) portal_.follow(1);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

AppearanceWatch::~AppearanceWatch() {
  if (following_) portal_.follow(-1);
}

bool AppearanceWatch::eventFilter(QObject* watched, QEvent* event) {
  // The platform theme's change reaches every window; our own palette changes are not one.
  // One report per flip: the first window to hear it.
  if (event->type() == QEvent::ThemeChange && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow()) {
    // The desktop's own flip: its portal is asked again rather than trusted to have spoken first.
    portal_.forget();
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

void AppearanceWatch::setting_changed(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() < 3 || arguments[0].toString() != appearance_space ||
      arguments[1].toString() != color_scheme_key) {
    return;
  }
  const auto scheme = unwrap(arguments[2]);
  portal_.heard(scheme ? tone_of_color_scheme(*scheme) : std::nullopt);
  emit changed();
}

}  // namespace tervane_ui::platform
