// A newcomer's first road through the program's own start-up, on a fresh data folder: the
// game maker's services are the test kit's loopback mirror and the game runs under this
// machine's Java.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <utility>

#include <gtest/gtest.h>

#include "tervane_app/startup.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launching/launch_test_support.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_transfer/default_transport.hpp"
#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/features/launch/launch_actions.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_app {
namespace {

using tervane_ui::features::launch::LaunchEvent;

class FirstRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    java_ = tervane_core::launching::testing::system_java();
    if (!java_) GTEST_SKIP() << "no java on the PATH";
    backend::BackendOptions options;
    mirror_.point(options.endpoints);
    tervane_transfer::HttpTransportOptions http;
    http.ca_file = authority_.ca_file();
    auto transport = tervane_transfer::DefaultTransport::create(http);
    ASSERT_TRUE(transport.has_value());
    options.transport = std::make_shared<tervane_transfer::DefaultTransport>(std::move(*transport));
    auto started = startup::start({{"TERVANE_HOME", (dir_.path() / "data").string()}}, std::move(options));
    ASSERT_TRUE(started);
    program_ = std::make_unique<startup::Program>(app_, std::move(*started));
    QObject::connect(&shell().launch(), &tervane_ui::features::launch::Launch::event, [this](const LaunchEvent& event) {
      if (const auto* output = std::get_if<LaunchEvent::Output>(&event.value)) lines_ = output->lines;
    });
    // A first start asks a newcomer to agree to the disclaimer before anything else; a click
    // that came before it would lose its dialog to the disclaimer's.
    ASSERT_TRUE(click("terms-agree"));
    ASSERT_TRUE(pump_until([&] { return overlay().dialog() == nullptr; }));
  }

  void TearDown() override { program_.reset(); }

  tervane_ui::shell::LauncherShell& shell() { return program_->shell(); }
  QWidget& window() { return program_->window(); }
  tervane_core::launcher_service::LauncherService& service() { return *shell().worker().service; }
  tervane_ui::kit::OverlayRoot& overlay() { return *tervane_ui::kit::OverlayRoot::of(&window()); }

  template <class Done>
  bool pump_until(Done done, int ms = 60000) {
    return tervane_ui::testing::pump_until(std::move(done), std::chrono::milliseconds(ms));
  }

  // The shown widget called `id`, wherever it is in the window.
  template <class W = QWidget>
  W* shown(const char* id) {
    for (auto* widget : window().findChildren<W*>(QString::fromLatin1(id))) {
      if (widget->isVisible()) return widget;
    }
    return nullptr;
  }

  // Waits for the key to show and take clicks, then clicks it.
  bool click(const char* id) {
    if (!pump_until([&] {
          auto* key = shown<tervane_ui::key::KeyButton>(id);
          return key != nullptr && key->isEnabled() && key->spec().interactive();
        }))
      return false;
    auto* key = shown<tervane_ui::key::KeyButton>(id);
    QTest::mouseClick(key, Qt::LeftButton, {}, key->rect().center());
    return true;
  }

  bool dialog_is(const char* name) {
    return overlay().dialog() != nullptr && overlay().dialog()->objectName() == QString::fromLatin1(name);
  }

  // The form's name field gets `name` typed and Return pressed.
  bool type_account(const char* name) {
    if (!pump_until([&] { return dialog_is("account-form-dialog") && shown<QLineEdit>("account-name") != nullptr; }))
      return false;
    auto* field = shown<QLineEdit>("account-name");
    QTest::keyClicks(field, QString::fromLatin1(name));
    QTest::keyClick(field, Qt::Key_Return);
    return true;
  }

  // There is no Java choice on this road: the game is pointed at this machine's Java, since
  // the mirror's runtimes only answer `-version`.
  void use_machine_java(const std::string& game) {
    auto store = service().instances().lock();
    const auto* record = store->get(game);
    ASSERT_NE(record, nullptr);
    auto settings = record->settings;
    settings.java_path = java_;
    settings.max_memory_mb = 256;
    ASSERT_TRUE(store->update_settings(game, std::move(settings)));
  }

  // Waits for the game to start and end; the Java question the release raises (it asks for
  // Java 21, the machine's may be older) is answered "Launch anyway".
  bool played(const std::string& game) {
    if (!pump_until([&] { return shell().launch().has_slot(game) || dialog_is("java-conflict"); })) return false;
    if (dialog_is("java-conflict") && !click("java-conflict-anyway")) return false;
    if (!pump_until([&] { return shell().launch().has_slot(game); })) return false;
    return pump_until([&] { return shell().launch().games().empty(); });
  }

  bool said(std::string_view line) const { return std::ranges::find(lines_, line) != lines_.end(); }

  std::vector<std::string> account_names() {
    std::vector<std::string> names;
    for (const auto& account : service().settings()->lock()->settings().accounts) names.push_back(account.name);
    return names;
  }

  QApplication& app_ = tervane_ui::testing::test_app();
  std::optional<std::filesystem::path> java_;
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::unique_ptr<startup::Program> program_;
  std::vector<std::string> lines_;
};

TEST_F(FirstRoad, NewGameThenAnAccountThenPlayRunsTheGameAsThatAccount) {
  // Home's first-use guide: New game, a vanilla game of the catalogue's release, not
  // downloaded now (Play installs it).
  ASSERT_TRUE(click("home-create"));
  ASSERT_TRUE(pump_until([&] { return dialog_is("new-game-dialog"); }));
  ASSERT_TRUE(click("new-game-loader-0"));
  ASSERT_TRUE(pump_until([&] { return shown("new-game-install") != nullptr; }));
  auto* install = shown<tervane_ui::controls::Checkbox>("new-game-install");
  QTest::mouseClick(install, Qt::LeftButton, {}, install->rect().center());
  ASSERT_TRUE(click("new-game-create"));
  ASSERT_TRUE(pump_until([&] { return service().instances().lock()->instances().size() == 1; }));
  const auto record = service().instances().lock()->instances().front();
  EXPECT_EQ(record.loader, tervane_core::instances::Loader::Vanilla);
  EXPECT_EQ(record.game_version, mirror_.content().modern_release);
  EXPECT_FALSE(record.installed);
  ASSERT_TRUE(pump_until([&] { return overlay().dialog() == nullptr; }));
  use_machine_java(record.id);

  // Accounts: add "Steve".
  ASSERT_TRUE(click("nav-4"));
  ASSERT_TRUE(click("account-new"));
  ASSERT_TRUE(type_account("Steve"));
  ASSERT_TRUE(pump_until([&] { return overlay().dialog() == nullptr; }));
  EXPECT_EQ(account_names(), std::vector<std::string>{"Steve"});

  // Home: Play.
  ASSERT_TRUE(click("nav-0"));
  ASSERT_TRUE(click("home-continue"));
  ASSERT_TRUE(played(record.id));
  EXPECT_TRUE(said("Setting user: Steve")) << lines_.size();
  EXPECT_TRUE(service().instances().lock()->get(record.id)->installed);
}

TEST_F(FirstRoad, PlayWithNoAccountAsksForOneAndAddGoesOnWithTheLaunch) {
  // The game is made directly (the new-game road is the test above) and Home offers it.
  const std::string game = "tiny";
  {
    tervane_core::instances::InstanceSettings settings;
    settings.java_path = java_;
    settings.max_memory_mb = 256;
    auto store = service().instances().lock();
    ASSERT_TRUE(store->create_as(
        game, {game, mirror_.content().modern_release, std::nullopt, tervane_core::instances::Loader::Vanilla},
        settings, false, 1));
  }
  std::filesystem::create_directories(service().layout().game(game));
  shell().reload_lists();

  ASSERT_TRUE(click("home-continue"));
  ASSERT_TRUE(pump_until([&] { return dialog_is("account-form-dialog") || dialog_is("java-conflict"); }));
  EXPECT_TRUE(dialog_is("account-form-dialog"));
  EXPECT_FALSE(shell().launch().has_slot(game));
  ASSERT_TRUE(type_account("Alex"));
  ASSERT_TRUE(played(game));
  EXPECT_EQ(account_names(), std::vector<std::string>{"Alex"});
  EXPECT_TRUE(said("Setting user: Alex")) << lines_.size();
}

}  // namespace
}  // namespace tervane_app
