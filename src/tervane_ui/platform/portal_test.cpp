/*
 * Runs PortalScheme and AppearanceWatch against a real dbus-daemon started for each test, with a
 * small portal object answering on a thread of its own. A test opens that portal, asks through the
 * client connection, flips the scheme by a signal or a ThemeChange event, and compares the answer
 * with the number of Read calls that reached the portal. That count is what tells a remembered
 * answer from a fetched one. Without a bus address the tests skip themselves.
 */
#include "tervane_ui/platform/portal.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <csignal>
#include <functional>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <gtest/gtest.h>

#include "tervane_ui/test_app.hpp"

namespace tervane_ui::platform {
namespace {

using theme::spec::Tone;

const QString portal_name = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portal_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");

// The desktop's portal as far as the colour scheme goes: answers Read with a variant in a
// variant, as current portals do, and counts the questions. It answers on a thread of its own, so
// a blocking call on the test's thread is answered.
class StandInPortal final : public QDBusVirtualObject {
 public:
  // Shared between the test's thread, which sets the answers and checks the count, and the
  // portal's thread, which handles the calls; hence atomic.
  std::atomic<int> reads{0};
  std::atomic<std::uint32_t> scheme{1};
  std::atomic<bool> nonsense{false};
  std::atomic<bool> silent{false};  // takes the question and never answers

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // False leaves the call unhandled, so QtDBus answers it with an error and it is not counted.
    if (message.interface() != settings || message.member() != QLatin1String("Read")) return false;
    ++reads;
    // The question is already counted here. True claims the message as handled, so no error goes
    // back and the caller runs into its time-out.
    if (silent) return true;
    const QVariant inner = nonsense ? QVariant(QStringLiteral("dark")) : QVariant(static_cast<uint>(scheme.load()));
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(inner))))));
    return true;
  }
};

// A private session bus, optionally with the stand-in portal on it.
struct PrivateBus {
  QProcess daemon;
  QThread portal_thread;
  StandInPortal portal;
  // Stays empty when the daemon is missing, does not start or prints nothing in time.
  QString address;

  PrivateBus() {
    testing::test_app();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) return;
#ifdef __linux__
    // A test killed outright takes its bus with it.
    daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000)) return;
    // The daemon prints its address as one line. A single wait may bring only part of it, so the
    // loop goes on until a whole line is there or 5 seconds have passed.
    const QDeadlineTimer limit(5000);
    while (!daemon.canReadLine() && !limit.hasExpired()) daemon.waitForReadyRead(100);
    address = QString::fromUtf8(daemon.readLine()).trimmed();
  }
  // The connections go first, so no more calls reach the portal; its thread is then stopped and
  // joined, because a QThread must not be destroyed while it runs.
  ~PrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-test-desktop"));
    portal_thread.quit();
    portal_thread.wait();
    daemon.kill();
    daemon.waitForFinished();
  }
  QDBusConnection client() { return QDBusConnection::connectToBus(address, QStringLiteral("portal-test-client")); }
  // Asking again under a name already in use gives the existing connection, so flip_to() sends
  // from the one that owns the portal's service name.
  QDBusConnection desktop() { return QDBusConnection::connectToBus(address, QStringLiteral("portal-test-desktop")); }
  bool open_portal() {
    // QtDBus delivers calls on the thread the object lives in, so the move comes before the
    // registration.
    portal.moveToThread(&portal_thread);
    portal_thread.start();
    QDBusConnection bus = desktop();
    return bus.registerService(portal_name) && bus.registerVirtualObject(portal_path, &portal);
  }
  void flip_to(std::uint32_t value) {
    // Stored before the signal goes out, so a Read that follows the signal gives the same value.
    portal.scheme = value;
    QDBusMessage signal = QDBusMessage::createSignal(portal_path, settings, QStringLiteral("SettingChanged"));
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(static_cast<uint>(value)));
    desktop().send(signal);
  }
};

// The signal's slot runs only while this thread handles events, so the wait keeps processing them.
bool wait_until(const std::function<bool()>& done) {
  const QDeadlineTimer limit(5000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

TEST(PortalScheme, TheAnswerAskedAheadHoldsUntilTheDesktopFlips) {
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_TRUE(bus.open_portal());
  PortalScheme scheme(bus.client());
  scheme.ask_ahead();
  AppearanceWatch watch(nullptr, scheme);
  ASSERT_TRUE(watch.follows_portal());
  int changes = 0;
  QObject::connect(&watch, &AppearanceWatch::changed, [&changes] { ++changes; });

  EXPECT_EQ(scheme.read(), Tone::Dark);
  EXPECT_EQ(scheme.read(), Tone::Dark);
  EXPECT_EQ(bus.portal.reads, 1) << "the window's later looks ask the portal again";

  // The flip's own value is the answer from then on.
  bus.flip_to(2);
  ASSERT_TRUE(wait_until([&] { return changes == 1; }));
  EXPECT_EQ(scheme.read(), Tone::Light);
  EXPECT_EQ(bus.portal.reads, 1);

  // A flip the platform theme announces asks the portal once more.
  bus.portal.scheme = 1;
  // The value went back to 1 without a signal, so the remembered Light would still be the answer
  // if this event did not drop it.
  QWidget window;
  QEvent theme_changed(QEvent::ThemeChange);
  QCoreApplication::sendEvent(&window, &theme_changed);
  EXPECT_EQ(scheme.read(), Tone::Dark);
  EXPECT_EQ(bus.portal.reads, 2);
}

TEST(PortalScheme, WithNoWatchOrAnOddAnswerEveryLookAsks) {
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_TRUE(bus.open_portal());
  PortalScheme scheme(bus.client());
  EXPECT_EQ(scheme.read(), Tone::Dark);
  bus.portal.scheme = 0;  // no preference
  EXPECT_EQ(scheme.read(), std::nullopt);
  bus.portal.nonsense = true;
  EXPECT_EQ(scheme.read(), std::nullopt);
  EXPECT_EQ(bus.portal.reads, 3);
}

TEST(PortalScheme, APortalThatDoesNotAnswerIsAskedAgain) {
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  ASSERT_TRUE(bus.open_portal());
  PortalScheme scheme(bus.client());
  AppearanceWatch watch(nullptr, scheme);
  ASSERT_TRUE(watch.follows_portal());
  bus.portal.silent = true;
  scheme.ask_ahead();
  EXPECT_EQ(scheme.read(), std::nullopt);  // after the call's time-out
  bus.portal.silent = false;
  EXPECT_EQ(scheme.read(), Tone::Dark);
  EXPECT_EQ(scheme.read(), Tone::Dark);
  // The question asked ahead is the first and the read after the time-out the second; the last
  // read takes the value kept for the watch.
  EXPECT_EQ(bus.portal.reads, 2);
}

TEST(PortalScheme, ABusWithoutAPortalIsAskedOnce) {
  PrivateBus bus;
  if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  PortalScheme scheme(bus.client());
  scheme.ask_ahead();
  EXPECT_EQ(scheme.read(), std::nullopt);
  // A portal started later is heard of through the platform theme's flip.
  ASSERT_TRUE(bus.open_portal());
  // Opening the portal alone does not undo the earlier finding that there is none.
  EXPECT_EQ(scheme.read(), std::nullopt);
  EXPECT_EQ(bus.portal.reads, 0);
  AppearanceWatch watch(nullptr, scheme);
  QWidget window;
  QEvent theme_changed(QEvent::ThemeChange);
  QCoreApplication::sendEvent(&window, &theme_changed);
  EXPECT_EQ(scheme.read(), Tone::Dark);
  EXPECT_EQ(bus.portal.reads, 1);
}

}  // namespace
}  // namespace tervane_ui::platform
