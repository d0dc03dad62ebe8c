// tervanex_review: a development tool that runs the program's start-up off screen, waits for
// the main window's first paint and writes every top-level window to PNG, so a person can look
// at what the program shows without a display.
//
//   TERVANE_HOME=/tmp/t TERVANE_REVIEW_SIZE=1280x800 TERVANE_REVIEW_APPEARANCE=dark
//   tervanex_review /tmp/shots --tabs          # one picture per tab: dark-home.png, ...
//   tervanex_review /tmp/shots --screen        # under a private Xvfb; also grabs screen.png
//   tervanex_review /tmp/shots --failure       # a failed current-game choice: its toast, then
//                                              # its technical details open
//   tervanex_review /tmp/shots --switchers     # the game and account switchers open (sample
//                                              # games and offline accounts are made in an
//                                              # empty data folder)
//   tervanex_review /tmp/shots --library       # the library's tabs with a favourite and a
//                                              # collection, its name prompt and collection picker
//   tervanex_review /tmp/shots --accounts      # the accounts page empty (on a data folder
//                                              # without accounts), the offline account form
//                                              # (plain, with a problem, advanced), then three
//                                              # accounts of the three kinds, wide and narrow,
//                                              # and the removal confirmation
//   tervanex_review /tmp/shots --signin        # the Microsoft sign-in dialog's four phases:
//                                              # intro, asking, the code shown, a failure
//   tervanex_review /tmp/shots --third-party   # the third-party sign-in dialog editing (a plain
//                                              # http server chosen, a failure) and choosing, and
//                                              # the servers dialog with a found server
//   tervanex_review /tmp/shots --activity      # the Activity tab with real tasks: a Java install
//                                              # from the loopback mirror held mid-download
//                                              # (files active and queued, a retry, a source
//                                              # switch), opened, and a failed install
//   tervanex_review /tmp/shots --play          # the two launch questions, then Home launching
//                                              # and playing a real game: the tiny game, installed
//                                              # from the test kit's loopback mirror and run on
//                                              # the PATH's java (a "Tiny game" is made)
//   tervanex_review /tmp/shots --settings      # every Settings tab in English and in Chinese
//                                              # (the Java offers from the loopback mirror)
//   tervanex_review /tmp/shots --skins         # the skin viewer trying a skin on beside the
//                                              # offline skin form, then a stale look beside a
//                                              # failed save
//   tervanex_review /tmp/shots --new-game      # the new-game form in create mode (also with its
//                                              # version list open) and in change mode, on
//                                              # sample version lists
//   tervanex_review /tmp/shots --imports       # the game picker, and the toasts of imports from
//                                              # another launcher's folder and of backup restores
//   tervanex_review /tmp/shots --discover      # the Discover route searching a loopback Modrinth,
//                                              # drawn at 959 and 1280 px wide, then marked
//                                              # cards and the dependency prompt
//   tervanex_review /tmp/shots --project       # Sodium opened from the loopback Modrinth: its
//                                              # About, Versions and Gallery tabs and the
//                                              # picture viewer over the whole window
//   tervanex_review /tmp/shots --project-about # the same project's About tab with a description
//                                              # of a table, a loopback picture and links: as
//                                              # written, translated through loopback translation
//                                              # services, and with a partial translation
//   tervanex_review /tmp/shots --dialogs       # the disclaimer (first-run and read-only), the
//                                              # release notes (three releases and one) and the
//                                              # photosensitivity note, in English and Chinese
//   tervanex_review /tmp/shots --update        # the About tab's update line as this build shows
//                                              # it, then a faked ready update with the bar's
//                                              # restart key
//   tervanex_review /tmp/shots --studio-dialogs  # the studio's form dialogs, idle, busy and failed
//   tervanex_review /tmp/shots --studio        # the schematic studio's window over fixture
//                                              # schematics, the real viewer drawing one: the Info
//                                              # tab, the file switcher and the more menu open
//   tervanex_review /tmp/shots --model-viewer  # the schematic viewer preparing, without block
//                                              # assets, and with a stand-in picture and the
//                                              # pointer capture refused
//   tervanex_review /tmp/shots --model-dialog  # the viewer's display embedded (loading, a real
//                                              # picture with a slice, failed) and the model
//                                              # dialog (loading, a real picture with notices,
//                                              # failed), drawn by the preview thread
//
// The start-page and review switches (TERVANE_PAGE, TERVANE_INSTANCE with its tab and group,
// TERVANE_PROJECT with TERVANE_DETAIL_TAB, TERVANE_ACTIVITY with its pause and detail,
// TERVANE_HOME_RECOVERY) are read from the same environment as the program reads them; the
// window pictures wait until their steps have run. With any of them set the agreement is taken
// as given, the game they name (or, for the recovery sample, a current game) is made when the
// data folder lacks it, a project comes from the loopback Modrinth and the Java download from
// the loopback mirror, held mid-file.
//
// On a data folder without the agreement the window pictures show the first-run disclaimer;
// the other pictures are taken with it closed, unanswered.
// Pictures are taken once the live lists have arrived.
// The output folder is required so the pictures never land in the source tree by accident.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <string_view>

#include <sys/wait.h>

#include "tervane_app/live/switches.hpp"
#include "tervane_app/review/first_paint.hpp"
#include "tervane_app/review/testing/review_model.hpp"
#include "tervane_app/review/testing/studio_dialogs_review.hpp"
#include "tervane_app/review/testing/map_review.hpp"
#include "tervane_app/review/testing/studio_review.hpp"
#include "tervane_app/startup.hpp"
#include "tervane_core/accounts/account.hpp"
#include "tervane_core/accounts/yggdrasil/server.hpp"
#include "tervane_core/appearance/profiles.hpp"
#include "tervane_core/game_page/section_reads.hpp"
#include "tervane_core/game_settings/catalog.hpp"
#include "tervane_core/instances/access.hpp"
#include "tervane_core/instances/history.hpp"
#include "tervane_core/instances/instance_store.hpp"
#include "tervane_core/java/installations/java.hpp"
#include "tervane_core/launcher_service/game_settings_operations.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/launcher_service/settings_operations.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/network/network.hpp"
#include "tervane_core/settings/settings_store.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_core/version.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_core/worlds/operations.hpp"
#include "tervane_plugin_api/view.hpp"
#include "tervane_ui/auth_servers/servers_dialog.hpp"
#include "tervane_ui/features/discover/dependencies.hpp"
#include "tervane_ui/features/discover/project_detail/project_detail_view.hpp"
#include "tervane_ui/features/library/library_actions.hpp"
#include "tervane_ui/features/library/picker.hpp"
#include "tervane_ui/features/new_game/form_view.hpp"
#include "tervane_ui/features/new_game/version_picker.hpp"
#include "tervane_ui/features/settings/view.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/confirm.hpp"
#include "tervane_ui/instance_detail/content/panel.hpp"
#include "tervane_ui/instance_detail/content/switch_dialog.hpp"
#include "tervane_ui/instance_detail/diagnostics/analysis.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/settings/groups.hpp"
#include "tervane_ui/instance_detail/settings/tab.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/select.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/microsoft_login/sign_in_dialog.hpp"
#include "tervane_ui/model_view/modal.hpp"
#include "tervane_ui/model_view/render.hpp"
#include "tervane_ui/model_view/viewport.hpp"
#include "tervane_ui/model_view/workers.hpp"
#include "tervane_ui/photosensitivity.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/release_notes/dialog.hpp"
#include "tervane_ui/release_notes/notes.hpp"
#include "tervane_ui/route.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/settings_dialog/export_form.hpp"
#include "tervane_ui/shell/game_host.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/skin_dialog/skin_dialog.hpp"
#include "tervane_ui/skin_view/skin_view.hpp"
#include "tervane_ui/terms.hpp"
#include "tervane_ui/third_party_login/dialog.hpp"
#include "tervane_ui/toast/outcome.hpp"
#include "tervane_ui/toast/toast.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"
#include "testing/content_peer.hpp"
#include "testing/discover_peer.hpp"
#include "testing/play_mirror.hpp"
#include "testing/status_peer.hpp"
#include "testing/translation_peer.hpp"

namespace {

using namespace tervane_app;
using startup::Program;

struct Options {
  std::filesystem::path out;
  bool tabs = false;
  bool screen = false;
  bool failure = false;
  bool switchers = false;
  bool library = false;
  bool accounts = false;
  bool signin = false;
  bool third_party = false;
  bool play = false;
  bool activity = false;
  std::string release;  // the mirror's release, for --play
  bool new_game = false;
  bool game_page = false;
  bool settings = false;
  bool skins = false;
  bool imports = false;
  bool dialogs = false;
  bool places = false;
  bool discover = false;
  bool project = false;
  bool project_about = false;
  bool account_looks = false;
  bool update = false;
  bool presets = false;
  bool model_viewer = false;
  bool model_dialog = false;
  bool studio = false;
  bool studio_dialogs = false;
  bool content = false;
  bool map = false;
};

// A private X server for the screen grab; ended when the tool ends.
struct VirtualDisplay {
  pid_t pid = -1;
  ~VirtualDisplay() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

bool start_display(VirtualDisplay& display) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  display.pid = ::fork();
  if (display.pid == 0) {
    ::close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1440x900x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(fds[1]);
  if (display.pid < 0) return false;
  std::string number;
  char c = 0;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (number.empty()) return false;
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

std::string tone_name() {
  return tervane_ui::kit::body().tone == tervane_ui::theme::spec::Tone::Dark ? "dark" : "light";
}

bool save(const QPixmap& picture, const std::filesystem::path& file) {
  if (!picture.save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

// Runs the UI thread for a while, so background answers and toasts arrive.
void settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A real failure: choosing a game the library does not hold.
bool write_failure(Program& program, const Options& options) {
  const std::string missing = "review-missing-game";
  program.shell().choose_current(missing);
  settle(800);
  bool ok = save(program.window().grab(), options.out / (tone_name() + "-failure.png"));
  tervane_ui::toast::technical_dialog(tervane_core::ServiceError::no_instance(missing).message(), &program.window());
  settle(400);
  ok &= save(program.window().grab(), options.out / (tone_name() + "-failure-details.png"));
  return ok;
}

// Runs the UI thread until the live lists have arrived (at most a few seconds).
void wait_for_lists(Program& program) {
  QElapsedTimer clock;
  clock.start();
  const auto& model = program.shell().live_model();
  while (!(model.library_loaded && model.accounts_loaded) && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// Games and accounts to show in an empty data folder, made through the service.
void make_samples(Program& program) {
  auto& shell = program.shell();
  const auto& service = shell.worker().service;
  if (!service) return;
  std::string first;
  if (service->instance_library().library().instances.empty()) {
    using tervane_core::instances::Loader;
    // Vanilla games need no loader metadata, so they are made without the network.
    for (auto [name, version] : {std::pair{"Survival", "1.21.4"}, std::pair{"Creative builds", "1.20.1"},
                                 std::pair{"Old world", "1.12.2"}}) {
      auto made = service->instance_library().create_instance(name, version, Loader::Vanilla, std::nullopt);
      if (made && first.empty()) first = made->id;
    }
  }
  {
    auto settings = service->settings()->lock();
    if (settings->settings().accounts.empty()) {
      (void)settings->add_offline_account("Steve", std::nullopt);
      (void)settings->add_offline_account("Alex", std::nullopt);
      (void)settings->select_account("Steve");
    }
  }
  if (!first.empty()) shell.choose_current(first);
  settle(300);
  shell.reload_lists();
  settle(500);
}

// A left click in the middle of the widget, as the pointer would give it.
void press(QWidget* widget) {
  const QPointF centre = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent down(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &up);
}

bool open_switcher(Program& program, const char* trigger, const std::string& picture) {
  auto* key = program.shell().findChild<tervane_ui::key::KeyButton*>(QString::fromLatin1(trigger));
  if (key == nullptr || !key->isVisible()) {
    std::fprintf(stderr, "no %s to open\n", trigger);
    return false;
  }
  press(key);
  settle(300);
  // The list is a pop-up window of its own: drawn over the window where it stands.
  QPixmap shot = program.window().grab();
  QWidget* popup = QApplication::activePopupWidget();
  if (popup != nullptr) {
    QPainter painter(&shot);
    painter.drawPixmap(program.window().mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  } else {
    std::fprintf(stderr, "%s opened no list\n", trigger);
  }
  bool ok = popup != nullptr && save(shot, picture);
  if (popup != nullptr) popup->close();
  settle(100);
  return ok;
}

bool write_switchers(Program& program, const Options& options) {
  make_samples(program);
  bool ok = open_switcher(program, "navigation-instance-trigger", (options.out / (tone_name() + "-games.png")).string());
  ok &= open_switcher(program, "navigation-account-trigger", (options.out / (tone_name() + "-accounts.png")).string());
  return ok;
}

// The library's tabs, its name prompt and its collection picker, on the data folder's games
// (the first one made a favourite and filed in a "Modpacks" collection when there is none).
bool write_library(Program& program, const Options& options) {
  make_samples(program);
  auto& shell = program.shell();
  auto& library = shell.library();
  auto service = shell.worker().service;
  auto view = service->instance_library().library();
  if (!view.instances.empty() && view.collections.empty()) {
    const std::string first = view.instances.front().id;
    (void)service->instance_library().toggle_favorite(first);
    (void)service->instance_library().create_collection("Modpacks");
    (void)service->instance_library().create_collection("With friends");
    (void)service->instance_library().set_collections_of(first, {"Modpacks"});
  }
  shell.reload_lists();
  settle(800);
  shell.navigation().select_route(tervane_ui::route::Route::Library);
  const std::string tone = tone_name();
  bool ok = true;
  const char* tabs[] = {"all", "favorites", "collections"};
  for (std::uint32_t tab = 0; tab < 3; ++tab) {
    library.choose_tab(tab);
    settle(300);
    ok &= save(program.window().grab(), options.out / (tone + "-library-" + tabs[tab] + ".png"));
  }
  library.choose_tab(0);
  settle(300);
  // The first card's menu, near the window's lower edge: every entry, Delete last, shows.
  ok &= open_switcher(program, "live-card-more-0", (options.out / (tone + "-library-card-menu.png")).string());
  library.ask_collection_name(std::nullopt, &program.window());
  settle(300);
  ok &= save(program.window().grab(), options.out / (tone + "-library-name-prompt.png"));
  if (auto* root = tervane_ui::kit::OverlayRoot::of(&program.window())) root->close_dialog();
  if (!view.instances.empty()) {
    library.ask_collections_of(view.instances.front().id, &program.window());
    settle(300);
    ok &= save(program.window().grab(), options.out / (tone + "-library-picker.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(&program.window())) root->close_dialog();
  }
  return ok;
}

// The game picker over three found games, then the toasts of two imports from another
// launcher's folder (one of them refused), then those of a backup restored and of a file that
// is no backup. The folder and the files are made in a temporary folder and removed after.
bool write_imports(Program& program, const Options& options) {
  using tervane_core::instances::Loader;
  using tervane_ui::features::library::FoundGame;
  make_samples(program);
  auto& shell = program.shell();
  auto& library = shell.library();
  const auto service = shell.worker().service;
  QWidget& window = program.window();
  shell.navigation().select_route(tervane_ui::route::Route::Library);
  settle(300);
  const std::string tone = tone_name();
  const auto folder =
      std::filesystem::temp_directory_path() / ("tervanex-review-imports-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "game" / "saves" / "World");
  std::ofstream(folder / "game" / "options.txt") << "fov:70\n";
  std::ofstream(folder / "game" / "saves" / "World" / "level.dat") << "level";
  std::ofstream(folder / "notes.zip") << "no backup";
  const std::vector<FoundGame> games{
      {"1.20.1", "1.20.1", Loader::Vanilla, std::nullopt, folder / "game", true},
      {"fabric-loader-0.15.7-1.20.1", "1.20.1", Loader::Fabric, "", folder / "game", true},
      {"Sky Pack", "1.20.4", Loader::Forge, "47.2.0", folder / "game", false},
  };
  QPointer<tervane_ui::features::library::Library> weak(&library);
  tervane_ui::features::library::open_game_picker(&window, games, [weak](std::vector<FoundGame> chosen, QWidget*) {
    if (weak) weak->bring_over(std::move(chosen));
  });
  settle(300);
  bool ok = save(window.grab(), options.out / (tone + "-import-picker.png"));
  auto* root = tervane_ui::kit::OverlayRoot::of(&window);
  if (auto* picker = root != nullptr ? dynamic_cast<tervane_ui::features::library::GamePickerDialog*>(root->dialog())
                                     : nullptr) {
    picker->flip(1);
    picker->submit();
  }
  settle(1500);
  ok &= save(window.grab(), options.out / (tone + "-import-toasts.png"));
  if (root != nullptr) {
    for (auto* shown : root->notifications()) root->close_notification(shown);
  }
  const auto view = service->instance_library().library();
  if (!view.instances.empty()) {
    (void)service->instance_library().backup_instance(view.instances.front().id, folder / "game.tervane-backup.zip");
    library.restore(folder / "game.tervane-backup.zip");
  }
  library.restore(folder / "notes.zip");
  settle(1500);
  ok &= save(window.grab(), options.out / (tone + "-restore-toasts.png"));
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok;
}

// The accounts page: empty, the offline account form in its states, then one account of each
// kind (made in the settings when the data folder has none) at the window's width and at a
// narrow one, and the removal confirmation.
bool write_accounts(Program& program, const Options& options) {
  auto& shell = program.shell();
  auto service = shell.worker().service;
  QWidget& window = program.window();
  const std::string tone = tone_name();
  auto shot = [&](const std::string& name) {
    settle(300);
    return save(window.grab(), options.out / (tone + "-accounts-" + name + ".png"));
  };
  auto form_field = [&](const char* id) {
    return window.findChild<QLineEdit*>(QString::fromLatin1(id));
  };
  shell.navigation().select_route(tervane_ui::route::Route::Accounts);
  bool ok = shot(service->settings()->snapshot().accounts.empty() ? "empty" : "page");
  shell.accounts().add_offline(std::nullopt, &window);
  ok &= shot("form");
  if (auto* name = form_field("account-name")) {
    name->setText(QStringLiteral("Ren\u00e9 Dupont"));
    ok &= shot("form-problem");
    name->setText(QStringLiteral("Steve"));
  }
  if (auto* advanced = window.findChild<tervane_ui::key::KeyButton*>(QStringLiteral("account-advanced"))) {
    advanced->click();
    if (auto* uuid = form_field("account-uuid")) uuid->setText(QStringLiteral("0123456789abcdef"));
    ok &= shot("form-advanced");
  }
  if (auto* root = tervane_ui::kit::OverlayRoot::of(&window)) root->close_dialog();
  {
    auto settings = service->settings()->lock();
    if (settings->settings().accounts.empty()) {
      using tervane_core::accounts::ProfileId;
      (void)settings->add_offline_account("Steve", std::nullopt);
      (void)settings->add_offline_account("Builder_Alex", "0123456789abcdef0123456789abcdef");
      if (auto id = ProfileId::parse("fedcba9876543210fedcba9876543210")) (void)settings->sign_in_microsoft(*id, "Notch");
      (void)settings->add_auth_server({.url = "https://auth.example/api/yggdrasil/", .name = "Example Auth"});
      if (auto id = ProfileId::parse("00112233445566778899aabbccddeeff")) {
        (void)settings->sign_in_third_party("https://auth.example/api/yggdrasil/", *id, "Kai", "kai@example.org");
      }
      (void)settings->select_account("Steve");
    }
  }
  shell.reload_lists();
  settle(800);
  ok &= shot("accounts");
  const QSize size = window.size();
  window.resize(900, size.height());
  ok &= shot("narrow");
  window.resize(size);
  settle(300);
  if (auto* item = window.findChild<QWidget*>(QStringLiteral("account-item-3"))) {
    press(item);
    ok &= shot("third-party");
  }
  if (auto* more = window.findChild<tervane_ui::key::KeyButton*>(QStringLiteral("account-detail-more"))) {
    QMenu menu;
    more->spec().menu(menu);
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator() && action == menu.actions().back()) action->trigger();
    }
    ok &= shot("remove");
    if (auto* root = tervane_ui::kit::OverlayRoot::of(&window)) root->close_dialog();
  }
  return ok;
}

// The Microsoft sign-in dialog in its four phases. Nothing is sent anywhere: the dialog is
// driven directly, with a sample code and a sample failure.
bool write_sign_in(Program& program, const Options& options) {
  using tervane_ui::microsoft_login::SignInDialog;
  QWidget& window = program.window();
  program.shell().navigation().select_route(tervane_ui::route::Route::Accounts);
  auto* dialog = new SignInDialog([](tervane_ui::microsoft_login::SignInIntent) {});
  if (!SignInDialog::open(dialog, &window)) return false;
  QPointer<SignInDialog> shown(dialog);
  const std::string tone = tone_name();
  auto shot = [&](const std::string& name) {
    settle(300);
    return save(window.grab(), options.out / (tone + "-signin-" + name + ".png"));
  };
  bool ok = shot("intro");
  if (shown) shown->start();
  ok &= shot("requesting");
  if (shown) shown->code_arrived("ABCD-EFGH", "https://www.microsoft.com/link");
  ok &= shot("waiting");
  if (shown) {
    shown->failed({std::string(tervane_ui::i18n::text("account-auth-expired")),
                   "the device code expired before the sign-in was finished"});
  }
  ok &= shot("failed");
  if (auto* root = tervane_ui::kit::OverlayRoot::of(&window)) root->close_dialog();
  return ok;
}

// The third-party sign-in dialog and the servers dialog, driven directly with sample servers,
// characters and a failure; nothing is sent anywhere.
bool write_third_party(Program& program, const Options& options) {
  using tervane_core::accounts::yggdrasil::AuthServer;
  using tervane_ui::third_party_login::ThirdPartyDialog;
  QWidget& window = program.window();
  program.shell().navigation().select_route(tervane_ui::route::Route::Accounts);
  const std::string tone = tone_name();
  auto shot = [&](const std::string& name) {
    settle(300);
    return save(window.grab(), options.out / (tone + "-third-party-" + name + ".png"));
  };
  const AuthServer preset = tervane_core::accounts::yggdrasil::little_skin(tervane_core::Endpoints{});
  const AuthServer plain{.address = "http://skins.example.org/api/yggdrasil/", .name = "Example Skins", .links = {},
                         .non_email_login = true};
  auto* dialog = new ThirdPartyDialog([](tervane_ui::third_party_login::ThirdPartyIntent) {}, {preset, plain});
  if (!ThirdPartyDialog::open(dialog, &window)) return false;
  QPointer<ThirdPartyDialog> shown(dialog);
  bool ok = shot("editing");
  if (shown) {
    shown->choose_server(1);
    shown->login_input()->setText(QStringLiteral("alex"));
    shown->password_input()->setText(QStringLiteral("secret"));
    shown->submit();
    shown->failed({std::string(tervane_ui::i18n::text("account-yggdrasil-credentials")),
                   "the authentication server refused: ForbiddenOperationException"});
  }
  ok &= shot("failed");
  if (shown) {
    shown->submit();
    shown->characters_arrived({{.name = "Kai", .id = *tervane_core::accounts::ProfileId::parse("1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b")},
                               {.name = "Sam", .id = *tervane_core::accounts::ProfileId::parse("2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c2c")}},
                              1);
  }
  ok &= shot("choosing");
  if (shown) shown->request_close();

  using tervane_ui::auth_servers::ServerRow;
  auto* servers = new tervane_ui::auth_servers::ServersDialog(
      [](tervane_ui::auth_servers::ServerIntent) {},
      {ServerRow{.url = preset.address, .name = "LittleSkin", .accounts = 0, .builtin = true},
       ServerRow{.url = plain.address, .name = "Example Skins", .accounts = 2, .builtin = false}});
  if (!tervane_ui::auth_servers::ServersDialog::open(servers, &window)) return false;
  QPointer<tervane_ui::auth_servers::ServersDialog> listed(servers);
  if (listed) {
    listed->address_input()->setText(QStringLiteral("http://127.0.0.1:8080/"));
    listed->locate();
    listed->located(AuthServer{.address = "http://127.0.0.1:8080/api/", .name = "Loopback Skins", .links = {},
                               .non_email_login = false});
  }
  ok &= shot("servers-found");
  if (auto* root = tervane_ui::kit::OverlayRoot::of(&window)) root->close_dialog();
  return ok;
}

// Runs the UI thread until `done`, at most `ms`.
template <class Done>
bool settle_until(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The two launch questions, then Home launching and playing the tiny game (which plays for a
// while, then is stopped).
bool write_play(Program& program, const Options& options, const std::string& release) {
  using tervane_ui::features::launch::Readiness;
  auto& shell = program.shell();
  auto service = shell.worker().service;
  const auto java = review::path_java();
  if (!service || !java) {
    std::fprintf(stderr, "--play needs the service and a java on the PATH\n");
    return false;
  }
  const std::string id = "tiny-game";
  {
    tervane_core::instances::InstanceSettings settings;
    settings.java_path = *java;
    settings.max_memory_mb = 256;
    settings.launch.game_arguments = std::vector<std::string>{"--tiny-sleep-ms", "60000"};
    auto store = service->instances().lock();
    if (store->get(id) == nullptr) {
      (void)store->create_as(id, {"Tiny game", release, std::nullopt, tervane_core::instances::Loader::Vanilla},
                             settings, false, 1);
    }
  }
  std::filesystem::create_directories(service->layout().game(id));
  {
    auto settings = service->settings()->lock();
    if (settings->settings().accounts.empty()) (void)settings->add_offline_account("Steve", std::nullopt);
    // Home shows the game the questions are about, as it does when the player starts it there.
    (void)settings->set_current_instance(id);
  }
  shell.reload_lists();
  shell.follow_launcher();
  settle_until([&] { return shell.home().game() == id; }, 10000);
  settle(600);
  auto* root = tervane_ui::kit::OverlayRoot::of(&program.window());
  const std::string tone = tone_name();
  bool ok = true;

  shell.navigation().select_route(tervane_ui::route::Route::Home);
  shell.launch_when(id, Readiness{Readiness::MissingFolder{id, "Tiny game"}}, &program.window());
  settle(300);
  ok &= save(program.window().grab(), options.out / (tone + "-play-missing-folder.png"));
  root->close_dialog();
  shell.launch_when(id,
                    Readiness{Readiness::JavaConflict{.offer = Readiness::JavaConflict::Offer::Download,
                                                      .offer_major = 21,
                                                      .chosen = 17,
                                                      .needed = 21}},
                    &program.window());
  settle(300);
  ok &= save(program.window().grab(), options.out / (tone + "-play-java.png"));
  root->close_dialog();

  shell.play(id, std::nullopt, &program.window());
  const auto launching = [&] { return shell.home().index() == 4; };
  const auto started = [&] { return shell.launch().has_slot(id); };
  const auto java_asked = [&] { return root->dialog() != nullptr && root->dialog()->objectName() == "java-conflict"; };
  // A run on a folder that has the release installed is asked about Java (the release wants 21).
  settle_until([&] { return started() || java_asked(); }, 20000);
  if (java_asked()) {
    root->dialog()->findChild<tervane_ui::key::KeyButton*>("java-conflict-anyway")->spec().click();
    settle_until(started, 20000);
  }
  settle(150);
  if (launching()) ok &= save(program.window().grab(), options.out / (tone + "-play-launching.png"));
  if (!settle_until([&] { return shell.home().index() == 5; }, 60000)) {
    std::fprintf(stderr, "the game did not reach playing\n");
    ok = false;
  }
  settle(800);
  ok &= save(program.window().grab(), options.out / (tone + "-play-playing.png"));
  shell.home_intent(tervane_ui::home::presentation::HomeIntent::StopGame);
  settle_until([&] { return shell.launch().games().empty(); }, 20000);
  return ok;
}

// The new-game form on sample lists, answered at once: nothing is fetched.
bool write_new_game(Program& program, const Options& options) {
  namespace ng = tervane_ui::features::new_game;
  using Entry = tervane_minecraft::CatalogEntry;
  const std::vector<Entry> catalogue = {
      {"25w02a", {}, {}, {}, Entry::Kind::Snapshot}, {"1.21.4", {}, {}, {}, Entry::Kind::Release},
      {"1.21.4-rc3", {}, {}, {}, Entry::Kind::Snapshot}, {"1.21.3", {}, {}, {}, Entry::Kind::Release},
      {"1.21.1", {}, {}, {}, Entry::Kind::Release},    {"1.20.6", {}, {}, {}, Entry::Kind::Release},
      {"1.20.1", {}, {}, {}, Entry::Kind::Release},    {"1.12.2", {}, {}, {}, Entry::Kind::Release},
      {"b1.7.3", {}, {}, {}, Entry::Kind::Old}};
  const std::vector<tervane_core::minecraft::LoaderVersion> fabric = {
      {"0.17.0-beta.1", false}, {"0.16.10", true}, {"0.16.9", true}, {"0.16.8", true}};
  auto form_for = [&](std::optional<ng::RuntimeChange> change) {
    auto slot = std::make_shared<QPointer<ng::NewGameForm>>();
    auto host = std::make_shared<const std::function<void(ng::NewGameIntent, QWidget*)>>(
        [slot, catalogue, fabric](ng::NewGameIntent intent, QWidget*) {
          QTimer::singleShot(0, [slot, intent, catalogue, fabric] {
            ng::NewGameForm* form = *slot;
            if (form == nullptr) return;
            if (std::holds_alternative<ng::intent::LoadGameVersions>(intent)) form->game_versions_arrived(catalogue);
            if (const auto* load = std::get_if<ng::intent::LoadLoaderVersions>(&intent)) {
              form->loader_versions_arrived(load->loader, load->game_version, fabric);
            }
          });
        });
    auto* form = new ng::NewGameForm(host);
    *slot = form;
    if (change) form->set_runtime(std::move(*change));
    if (ng::open_form_dialog(form, &program.window())) form->open(&program.window());
    settle(400);
    return form;
  };
  const std::string tone = tone_name();
  auto* root = tervane_ui::kit::OverlayRoot::of(&program.window());
  if (root == nullptr) return false;
  form_for(std::nullopt);
  bool ok = save(program.window().grab(), options.out / (tone + "-new-game.png"));
  if (auto* dialog = dynamic_cast<ng::NewGameDialog*>(root->dialog())) {
    dialog->game_picker()->open_popup();
    settle(200);
    QPixmap shot = program.window().grab();
    if (QWidget* popup = QApplication::activePopupWidget()) {
      QPainter painter(&shot);
      painter.drawPixmap(program.window().mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
      ok &= save(shot, options.out / (tone + "-new-game-versions.png"));
      popup->close();
    }
  }
  root->close_dialog();
  settle(100);
  form_for(ng::RuntimeChange{.game_version = "1.20.6", .loader_version = "0.16.8",
                             .loader = tervane_core::instances::Loader::Fabric, .snapshot = {}});
  ok &= save(program.window().grab(), options.out / (tone + "-new-game-change.png"));
  root->close_dialog();
  settle(100);
  return ok;
}

// A Java 8 install takes the first three connections; the Java 21 install then has eleven of
// fourteen, so its batch starts files that wait for a connection. Two of its files fail once:
// one is tried again, one moves to the other source.
constexpr std::uint32_t first_connections = 3;
constexpr std::uint32_t activity_connections = 14;
constexpr tervane_testkit::GameMirrorSizes activity_sizes{.runtime_files = 14, .runtime_file_bytes = 96 * 1024};

std::future<bool> install_java(const std::shared_ptr<tervane_core::launcher_service::LauncherService>& service,
                               std::uint32_t major) {
  return std::async(std::launch::async, [service, major] {
    return service->java()
        ->install_java_from(tervane_core::settings::JavaSource::Mojang, major, tervane_core::java::JavaBuild::Any, {})
        .has_value();
  });
}

// The Activity tab with real tasks of the service: a Java install that failed (its runtime list
// was missing), then two held mid-download on the mirror, the larger opened onto its files.
bool write_activity(Program& program, const Options& options, review::PlayMirror& mirror) {
  namespace fs = std::filesystem;
  using tervane_testkit::Fault;
  using tervane_testkit::When;
  auto& shell = program.shell();
  auto service = shell.worker().service;
  if (!service) return false;
  const fs::path root = mirror.mirror.root();
  const fs::path products = root / "launcher-meta" / "v1" / "products";
  const fs::path hidden = root / "review-hidden-products";
  fs::rename(products, hidden);
  (void)install_java(service, 21).get();
  fs::rename(hidden, products);

  const std::string release_data = mirror.mirror.content().origins.release_data;
  std::string other_host = release_data;
  other_host.replace(other_host.find("127.0.0.1"), 9, "localhost");
  auto set_connections = [&](std::uint32_t count) {
    (void)service->settings()->lock()->set_download_concurrency(count);
    (void)service->network().connections();  // resized now, before the next document fetch
  };
  {
    auto settings = service->settings()->lock();
    (void)settings->set_mirror_rules({{release_data + "/", other_host + "/"}});
    (void)settings->set_download_source(tervane_core::settings::DownloadSourcePreference::OfficialFirst);
  }
  tervane_testkit::Gate gate;
  std::size_t index = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root / "release-data")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
    // Each file stops at its own share, so the meters differ.
    const auto size = static_cast<std::uint64_t>(entry.file_size());
    const std::uint64_t held = size * (1 + index % 10) / 12;
    const std::string name = entry.path().filename().string();
    if (name == "file-3.bin" || name == "file-4.bin") {
      mirror.mirror.server().inject(path, When::first(1), Fault::status(name == "file-3.bin" ? 503 : 404));
      mirror.mirror.server().inject(path, When::from(2), Fault::hold_after(held, gate));
    } else {
      mirror.mirror.server().inject(path, When::always(), Fault::hold_after(held, gate));
    }
    ++index;
  }
  set_connections(first_connections);
  auto legacy = install_java(service, 8);
  settle_until([&] { return gate.waiting() >= first_connections; }, 20000);
  set_connections(activity_connections);
  auto modern = install_java(service, 21);
  settle_until([&] { return gate.waiting() >= activity_connections; }, 20000);
  settle(2500);  // the retry's pause, and the live feed's next look at the board
  shell.navigation().select_route(tervane_ui::route::Route::Activity);
  settle(400);
  auto& activity = shell.activity();
  std::optional<std::uint64_t> largest;
  std::size_t files = 0;
  for (const auto& row : activity.inputs().rows) {
    if (row.running_id && row.downloads && row.downloads->files.size() > files) {
      largest = row.running_id;
      files = row.downloads->files.size();
    }
  }
  if (largest) {
    activity.apply_view_intent({.kind = 2, .value = *largest});
  } else {
    std::fprintf(stderr, "no download to open on the Activity tab\n");
  }
  settle(400);
  const bool ok = save(program.window().grab(), options.out / (tone_name() + "-activity-tasks.png"));
  gate.open();
  (void)legacy.get();
  (void)modern.get();
  return ok;
}

// Play sessions, changes and screenshots for a sample game's overview, history and screenshots.
void make_game_history(const tervane_core::launcher_service::LauncherService& service, const std::string& id) {
  namespace history = tervane_core::instances;
  const auto log = history::HistoryLog::for_instance(service.layout().root(), id);
  auto read = log.read();
  if (read && !read->events.empty()) return;  // written by an earlier run
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  using Outcome = history::SessionOutcome;
  const std::pair<std::uint64_t, Outcome> sessions[] = {{9 * 86'400, Outcome::Clean},
                                                        {3 * 86'400, Outcome::FailedToStart},
                                                        {2 * 86'400, Outcome::Clean},
                                                        {26 * 3'600, Outcome::Crashed},
                                                        {40 * 60, Outcome::Stopped}};
  std::uint64_t length = 1'500;
  for (const auto& [ago, outcome] : sessions) {
    (void)log.append(history::SessionEvent{.started = now - ago, .seconds = length, .exit_code = {}, .outcome = outcome});
    length += 2'100;
  }
  const std::pair<history::ChangeKind, const char*> changes[] = {{history::ChangeKind::ContentAdded, "sodium-0.6.jar"},
                                                                 {history::ChangeKind::SnapshotCreated, "Before the end"},
                                                                 {history::ChangeKind::WorldCopied, "New World (2)"},
                                                                 {history::ChangeKind::Repaired, "game files"}};
  std::uint64_t ago = 5 * 86'400;
  for (const auto& [kind, subject] : changes) {
    (void)log.append(history::ChangeEvent{.at = now - ago, .kind = kind, .subject = subject});
    ago /= 3;
  }
  const auto folder = service.layout().game(id) / "screenshots";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (int i = 0; i < 7; ++i) {
    QImage shot(480, 270, QImage::Format_RGB32);
    QPainter painter(&shot);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0, QColor::fromHsv((i * 47) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((i * 47 + 60) % 360, 160, 120));
    painter.fillRect(shot.rect(), sky);
    painter.fillRect(QRect(0, 200 - i * 6, 480, 80), QColor(70, 120, 60));
    painter.end();
    (void)shot.save(QString::fromStdString((folder / ("2026-12-1" + std::to_string(i) + "_12.00.00.png")).string()));
  }
}

// A plug-in tab on a game's page holding every element kind of a plug-in's view, given to the
// page directly as the plug-in bridges would.
bool write_plugin_tab(Program& program, tervane_ui::instance_detail::InstanceDetailView& game, const std::string& tone,
                      const Options& options) {
  using tervane_plugin_api::view::ListItem;
  using tervane_plugin_api::view::View;
  auto picture = [](int hue) {
    tervane_plugin_api::map::ImageData image{48, 48, {}};
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        const QColor colour = QColor::fromHsv((hue + x * 2) % 360, 150, 120 + y * 2);
        image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(colour.red()),
                                             static_cast<std::uint8_t>(colour.green()),
                                             static_cast<std::uint8_t>(colour.blue()), 255});
      }
    }
    return image;
  };
  auto row = [&](std::string title, std::optional<std::string> subtitle, std::vector<std::string> tags,
                 std::optional<std::string> note, int hue) {
    return ListItem{title, title, std::move(tags), std::move(subtitle), std::move(note), picture(hue), "open:" + title};
  };
  const View view{View::Section{
      "Structures",
      {View{View::Text{"Three builds found in this game's schematics folder.", 0}},
       View{View::Text{"Last scanned a minute ago", 1}},
       View{View::Text{"schematics/castle.litematic", 2}},
       View{View::Tags{{"litematica", "1.21.4", "3 files"}}},
       View{View::Detail{"Castle gate",
                         {{"Size", "31 × 24 × 18"}, {"Blocks", "6,412"}, {"Author", "Steve"}},
                         {View{View::Model{"castle"}}, View{View::Key{"export:castle", "Export", false, false}},
                          View{View::Key{"delete:castle", "Delete", true, true}}},
                         "Placed at 120, 64, -340",
                         picture(20)}},
       View{View::List{{row("Tower", "12 × 40 × 12", {"stone"}, "2.1 MB", 200),
                        row("Bridge", std::nullopt, {"oak", "rails"}, std::nullopt, 120),
                        row("Farm", "Wheat and carrots", {}, "48 KB", 60)}}},
       View{View::Table{{"Block", "Count"},
                        {{"Stone bricks", "2,304", "36 stacks"}, {"Oak planks", "812", "13 stacks"},
                         {"Glass", "96", "1.5 stacks"}}}},
       View{View::Picture{picture(280)}},
       View{View::Empty{"No entities", "This schematic holds blocks only"}},
       View{View::Section{"Where it stands", {View{View::WorldMap{}}}}}}}};
  game.plugin_tabs_arrived({{"example.structures", {"结构", "Structures"}}, {"example.map", {"地图", "Map"}}},
                           &program.window());
  game.open_plugin("example.structures", &program.window());
  // The page asks the real host for the opened tab's view, which has no such plug-in: that answer
  // lands first, and the sample replaces it.
  settle(600);
  game.plugin_view_arrived("example.structures", std::optional<View>(view), &program.window());
  settle(600);
  return save(program.window().grab(), options.out / (tone + "-game-page-plugin.png"));
}

// A game's settings tab: each of its groups, then a row's editor and the page's memory editor
// showing a problem.
bool write_game_settings(Program& program, const Options& options, tervane_ui::instance_detail::InstanceDetailView& game) {
  namespace settings = tervane_ui::instance_detail::settings;
  QWidget* window = &program.window();
  const std::string tone = tone_name();
  const auto picture = [&](const std::string& name) {
    return save(window->grab(), options.out / (tone + "-game-settings-" + name + ".png"));
  };
  bool ok = true;
  game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::Settings), window);
  for (std::size_t group = 0; group < settings::groups::group_labels.size(); ++group) {
    game.select_settings_group(group, window);
    settle(700);  // the Java and options sections arrive, the entrance ends
    std::string name(settings::groups::group_labels[group]);
    ok &= picture(std::to_string(group) + "-" + name.substr(name.rfind('-') + 1));
  }
  const auto press = [&](const char* id) {
    auto* key = window->findChild<tervane_ui::key::KeyButton*>(QString::fromUtf8(id));
    if (key != nullptr && key->spec().click) key->spec().click();
    settle(500);
  };
  game.select_settings_group(0, window);
  settle(400);
  press("isettings-window-edit");
  ok &= picture("window-editor");
  if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
  game.select_settings_group(5, window);
  settle(400);
  press("isettings-env-edit");
  ok &= picture("environment-editor");
  if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
  game.select_settings_group(4, window);
  settle(400);
  if (auto* dialog = settings::open_editor_dialog(game, settings::editors::EditorKind::Memory, window)) {
    if (auto* maximum = dialog->findChild<QLineEdit*>(QStringLiteral("instance-max-memory"))) maximum->setText("512MB");
    game.editor().max_memory = "512MB";
    game.commit(window);
    settle(400);
    ok &= picture("memory-editor");
    game.close_editor();
    settle(300);
  }
  // The Java choice's searchable list, open over the group.
  game.select_settings_group(settings::groups::java_group, window);
  settle(700);
  if (auto* select = window->findChild<tervane_ui::kit::SearchSelect*>(QStringLiteral("isettings-java-select"))) {
    select->open();
    settle(200);
    QPixmap shot = window->grab();
    // The list is a window of its own: drawn over the page where it stands.
    for (QWidget* popup : QApplication::topLevelWidgets()) {
      if (popup->objectName() != QStringLiteral("isettings-java-select-popup")) continue;
      QPainter painter(&shot);
      painter.drawPixmap(select->mapTo(window, QPoint(0, select->height() + 4)), popup->grab());
      popup->hide();
    }
    ok &= save(shot, options.out / (tone + "-game-settings-java-list.png"));
    settle(100);
  }
  // The copy editor while a copy runs, on a page of its own that sends nothing anywhere.
  if (game.record()) {
    tervane_ui::instance_detail::InstanceDetailView quiet(game.instance_id(), [](tervane_ui::instance_detail::InstanceIntent,
                                                                        QWidget*) {});
    quiet.loaded(tervane_core::game_page::PageRecord{.record = *game.record(), .settings = game.launcher_settings()});
    if (settings::open_editor_dialog(quiet, settings::editors::EditorKind::Copy, window) != nullptr) {
      quiet.commit(window);
      quiet.set_work_progress(std::pair<std::uint64_t, std::uint64_t>{38'273'024, 146'800'640});
      settle(300);
      ok &= picture("copy-progress");
      if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
      settle(100);
    }
  }
  return ok;
}

// A game page's questions before a deletion or restore, each answered "cancel", and the modpack
// export form on the game's files with its mods folder open.
bool write_game_dialogs(Program& program, const Options& options, tervane_ui::instance_detail::InstanceDetailView& game,
                        const std::string& id) {
  namespace confirm = tervane_ui::instance_detail::confirm;
  using tervane_ui::instance_detail::Confirm;
  QWidget* window = &program.window();
  const std::string tone = tone_name();
  const auto picture = [&](const std::string& name) {
    return save(window->grab(), options.out / (tone + "-game-" + name + ".png"));
  };
  const auto click = [&](QWidget* in, const char* key_id) {
    auto* key = in == nullptr ? nullptr : in->findChild<tervane_ui::key::KeyButton*>(QString::fromUtf8(key_id));
    if (key != nullptr && key->spec().click) key->spec().click();
    settle(300);
  };
  const tervane_core::worlds::multiplayer::ServerEntry server{
      .name = "Home server", .ip = "play.example.org", .icon = {}, .accept_textures = {}};
  const std::pair<Confirm, const char*> questions[] = {
      {Confirm(confirm::World{.folder = "New World"}), "confirm-world"},
      {Confirm(confirm::Server{.entry = server, .at = 0}), "confirm-server"},
      {Confirm(confirm::Screenshot{.file = "2026-12-10_12.00.00.png"}), "confirm-screenshot"},
      {Confirm(confirm::RestoreSnapshot{.id = "missing"}), "confirm-restore"}};
  bool ok = true;
  for (const auto& [question, name] : questions) {
    game.ask_confirm(question, window);
    settle(400);
    ok &= picture(name);
    auto* root = tervane_ui::kit::OverlayRoot::of(window);
    click(root != nullptr ? root->dialog() : nullptr, "alert-cancel");
  }

  const auto folder = program.shell().worker().service->layout().game(id);
  std::error_code error;
  for (const char* file : {"mods/sodium-0.6.jar", "mods/lithium-0.14.jar", "mods/iris-1.8.jar",
                           "config/sodium-options.json", "resourcepacks/Faithful.zip", "options.txt"}) {
    std::filesystem::create_directories((folder / file).parent_path(), error);
    if (!std::filesystem::exists(folder / file)) std::ofstream(folder / file) << "sample";
  }
  // The form in the language the window shows, with a problem, then in English (the longer labels).
  for (const char* language : {"", "-en"}) {
    if (*language != '\0') tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::English);
    game.ask(tervane_ui::instance_detail::InstanceIntent(tervane_ui::instance_detail::intent::OpenExport{}), window);
    auto* root = tervane_ui::kit::OverlayRoot::of(window);
    if (!settle_until(
            [&] { return root != nullptr && dynamic_cast<tervane_ui::settings_dialog::ExportForm*>(root->dialog()); },
            5000)) {
      std::fprintf(stderr, "the export form did not open\n");
      return false;
    }
    auto* form = static_cast<tervane_ui::settings_dialog::ExportForm*>(root->dialog());
    const auto& rows = form->selection().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].path == "mods") {
        form->selection().toggle_open(i);
        if (i + 2 < rows.size()) form->selection().toggle(i + 2);
      }
    }
    form->refresh_rows();
    settle(400);
    ok &= picture(std::string("export-form") + language);
    if (*language == '\0') {
      // A blank version is refused in the form.
      if (auto* version = form->findChild<QLineEdit*>(QStringLiteral("export-version"))) version->clear();
      form->confirm();
      settle(300);
      ok &= picture("export-form-problem");
    }
    form->cancel();
    settle(300);
  }
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::System);
  return ok;
}

// The diagnostics tab of a game: its problems, its logs (a latest log with every level, a
// launch output file and two crash reports), its files, and the crash analysis dialog over an
// out-of-memory crash report.
bool write_game_diagnostics(Program& program, const Options& options,
                            tervane_ui::instance_detail::InstanceDetailView& game, const std::string& id) {
  namespace fs = std::filesystem;
  using tervane_ui::instance_detail::Tab;
  const fs::path folder = program.shell().worker().service->layout().game(id);
  std::error_code error;
  fs::create_directories(folder / "logs", error);
  fs::create_directories(folder / "crash-reports", error);
  std::ofstream(folder / "logs" / "latest.log")
      << "[12:00:00] [main/INFO]: Loading Minecraft 1.21.4 with Fabric Loader 0.16.9\n"
         "[12:00:01] [main/DEBUG]: Mod discovery took 412 ms\n"
         "[12:00:02] [main/WARN]: Mod sodium uses a mixin that targets a removed method\n"
         "[12:00:03] [Render thread/INFO]: Setting user: Steve\n"
         "[12:00:09] [Render thread/ERROR]: Failed to load the texture minecraft:textures/entity/player.png\n"
         "\tat net.minecraft.client.texture.TextureManager.load(TextureManager.java:88)\n"
         "[12:00:10] [Render thread/INFO]: Sound engine started\n";
  std::ofstream(folder / "logs" / "tervane-output.log") << "[12:00:00] [main/INFO]: Launch output\n";
  std::ofstream(folder / "crash-reports" / "crash-2026-12-17_11.59.00-client.txt")
      << "---- Minecraft Crash Report ----\nDescription: Unexpected error\n\n"
         "java.lang.OutOfMemoryError: Java heap space\n\tat java.base/java.util.Arrays.copyOf(Arrays.java:3537)\n";
  QWidget* window = &program.window();
  const std::string tone = tone_name();
  bool ok = true;
  const std::pair<std::size_t, const char*> parts[] = {{0, "problems"}, {1, "logs"}, {2, "files"}};
  for (const auto& [part, name] : parts) {
    game.diagnostics_view = part;
    game.open_tab(static_cast<std::size_t>(Tab::Diagnostics), window);
    if (part == 1) game.refresh(tervane_ui::instance_detail::Section::Logs, window);
    settle(900);
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-diagnostics-" + name + ".png"));
    // The source choice open and searched; its list is a window of its own.
    auto* select = part == 1 ? dynamic_cast<tervane_ui::kit::SearchSelect*>(
                                   window->findChild<QWidget*>(QStringLiteral("instance-log-source")))
                             : nullptr;
    if (select != nullptr) {
      select->open();
      select->search()->setText(QStringLiteral("crash"));
      settle(300);
      ok &= save(select->list()->window()->grab(), options.out / (tone + "-game-page-log-sources.png"));
      select->list()->window()->hide();
    }
  }
  game.diagnostics_view = 1;
  game.open_tab(static_cast<std::size_t>(Tab::Diagnostics), window);
  settle(300);
  const auto entries = game.log_entries(static_cast<std::uint64_t>(std::time(nullptr)));
  for (const auto& entry : entries) {
    if (tervane_ui::instance_detail::diagnostics::logs::is_crash(entry.source)) game.choose_log(entry.source, window);
  }
  settle(900);
  if (game.open_log_analysis(window)) tervane_ui::instance_detail::diagnostics::analysis::open_dialog(game, window);
  settle(1200);
  ok &= save(program.window().grab(), options.out / (tone + "-game-page-analysis.png"));
  if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
  game.choose_log(tervane_ui::instance_detail::intent::GameLogSource::live(), window);
  settle(300);
  return ok;
}

// A game's page: its header over the cover, the tabs, and the page-actions menu opened; then
// its history (play sessions and changes) and screenshots tabs.
bool write_game_page(Program& program, const Options& options) {
  make_samples(program);
  auto& shell = program.shell();
  const auto view = shell.worker().service->instance_library().library();
  if (view.instances.empty()) return false;
  const std::string id = view.instances.front().id;
  make_game_history(*shell.worker().service, id);
  shell.open_game(id, std::nullopt, &program.window());
  settle(800);  // the record and the overview's sections arrive, the entrance ends
  const std::string tone = tone_name();
  bool ok = save(program.window().grab(), options.out / (tone + "-game-page.png"));
  ok &= open_switcher(program, "instance-actions-0", (options.out / (tone + "-game-page-menu.png")).string());
  // The header's Edit key opens the rename editor.
  if (auto* edit = shell.findChild<tervane_ui::key::KeyButton*>(QStringLiteral("instance-rename"))) {
    press(edit);
    settle(300);
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-rename.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(&program.window())) root->close_dialog();
    settle(100);
  } else {
    std::fprintf(stderr, "the game page draws no Edit key\n");
    ok = false;
  }
  auto* page = shell.game_page(id);
  if (page == nullptr) return false;
  auto& game = page->view();
  const std::pair<std::size_t, const char*> history_views[] = {{1, "sessions"}, {0, "changes"}};
  for (const auto& [segment, name] : history_views) {
    game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::History), &program.window());
    game.choose_history(segment, &program.window());
    settle(600);
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-history-" + name + ".png"));
  }
  game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::History), &program.window());
  game.choose_history(2, &program.window());
  settle(600);
  ok &= save(program.window().grab(), options.out / (tone + "-game-page-history-snapshots.png"));
  game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::Screenshots), &program.window());
  settle(1500);  // the list, then the thumbnails
  ok &= save(program.window().grab(), options.out / (tone + "-game-page-screenshots.png"));
  if (game.screenshots() && *game.screenshots() && !(*game.screenshots())->empty()) {
    tervane_ui::instance_detail::panels::open_viewer(game, (*game.screenshots())->front().name, &program.window());
    settle(1200);  // the picture is read and decoded
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-viewer.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(&program.window())) root->close_dialog();
    settle(300);
  }
  ok &= write_game_dialogs(program, options, game, id);
  ok &= write_game_settings(program, options, game);
  ok &= write_plugin_tab(program, game, tone, options);
  ok &= write_game_diagnostics(program, options, game, id);
  return ok;
}

// Every tab of the Settings page, in English and then in Chinese, from its loaded data.
// The other tone chosen on the Appearance tab, as the player chooses it: the whole window,
// the navigation bar's location too, takes it at once (`<tone>-settings-tone-switched.png`,
// named after the tone the run started in). The run's own tone is chosen again after.
bool switch_tone_on_settings(Program& program, tervane_ui::features::settings::SettingsPage& page,
                             const Options& options) {
  using tervane_ui::theme::spec::Tone;
  const std::string before = tone_name();
  const auto forced = tervane_ui::platform::review_appearance();
  const Tone other = before == "dark" ? Tone::Light : Tone::Dark;
  auto choose = [&](Tone tone) {
    page.choose_tab(tervane_ui::features::settings::SettingsTab::Appearance);
    page.refresh();
    settle(250);
    // The run's tone is forced; the choice stands for the player's.
    tervane_ui::platform::set_review_appearance(tone);
    const char* id = tone == Tone::Dark ? "settings-appearance-choice-2" : "settings-appearance-choice-1";
    auto* key = page.findChild<tervane_ui::key::KeyButton*>(QString::fromLatin1(id));
    if (key == nullptr) return false;
    press(key);
    settle(800);
    return true;
  };
  bool ok = choose(other);
  ok = ok && save(program.window().grab(), options.out / (before + "-settings-tone-switched.png"));
  if (!choose(forced.value_or(before == "dark" ? Tone::Dark : Tone::Light))) ok = false;
  tervane_ui::platform::set_review_appearance(forced);
  if (!ok) std::fprintf(stderr, "the tone could not be switched on the Appearance tab\n");
  return ok;
}

bool write_settings(Program& program, const Options& options) {
  using tervane_ui::features::settings::SettingsPage;
  using tervane_ui::features::settings::SettingsTab;
  auto& shell = program.shell();
  shell.navigation().select_route(tervane_ui::route::Route::Settings);
  QElapsedTimer clock;
  clock.start();
  while (shell.settings().redraws() == 0 && clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  auto* page = dynamic_cast<SettingsPage*>(shell.page());
  if (page == nullptr) {
    std::fprintf(stderr, "the Settings tab shows no settings page\n");
    return false;
  }
  bool ok = true;
  const std::pair<tervane_core::settings::Language, const char*> languages[] = {
      {tervane_core::settings::Language::English, "en"}, {tervane_core::settings::Language::SimplifiedChinese, "zh"}};
  for (const auto& [language, name] : languages) {
    tervane_ui::i18n::apply_language(language);
    if (program.glue().sync) program.glue().sync();  // the fallback faces follow the language
    for (std::size_t tab = 0; tab < tervane_ui::features::settings::settings_tab_count; ++tab) {
      page->choose_tab(static_cast<SettingsTab>(tab));
      page->refresh();
      settle(250);
      std::string id(tervane_ui::features::settings::tab_label_id(static_cast<SettingsTab>(tab)));
      id = id.substr(id.rfind('-') + 1);
      ok &= save(program.window().grab(),
                 options.out / (tone_name() + "-settings-" + name + "-" + std::to_string(tab) + "-" + id + ".png"));
    }
  }
  ok &= switch_tone_on_settings(program, *page, options);
  return ok;
}

// The skin viewer with a look tried on, and the offline skin form, side by side in a window of
// their own (the accounts page does not show them yet). The skins are drawn here: a face, a
// shirt, trousers.
tervane_core::appearance::skin::Pixels review_skin(QRgb shirt, QRgb trousers, QRgb hair) {
  tervane_core::appearance::skin::Pixels out{.rgba = std::vector<std::uint8_t>(64 * 64 * 4, 0), .width = 64, .height = 64};
  auto fill = [&](int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        auto* px = out.rgba.data() + (y * 64 + x) * 4;
        px[0] = static_cast<std::uint8_t>(qRed(colour));
        px[1] = static_cast<std::uint8_t>(qGreen(colour));
        px[2] = static_cast<std::uint8_t>(qBlue(colour));
        px[3] = 255;
      }
    }
  };
  const QRgb face = qRgb(0xd8, 0xa4, 0x7f);
  fill(0, 0, 32, 16, face);
  fill(8, 0, 16, 8, hair);                 // top of the head
  for (int side : {0, 8, 16, 24}) fill(side, 8, side + 8, 10, hair);
  fill(16, 8, 24, 16, hair);               // back of the head
  fill(9, 12, 11, 13, qRgb(0xff, 0xff, 0xff));
  fill(13, 12, 15, 13, qRgb(0xff, 0xff, 0xff));
  fill(10, 12, 11, 13, qRgb(0x3a, 0x4c, 0x9a));
  fill(13, 12, 14, 13, qRgb(0x3a, 0x4c, 0x9a));
  fill(11, 14, 13, 15, qRgb(0x9a, 0x5a, 0x46));
  fill(0, 16, 16, 32, trousers);           // right leg
  fill(16, 16, 40, 32, shirt);             // body
  fill(40, 16, 56, 32, shirt);             // right arm
  fill(40, 28, 56, 32, face);
  fill(16, 48, 32, 64, trousers);          // left leg
  fill(32, 48, 48, 64, shirt);             // left arm
  fill(32, 60, 48, 64, face);
  return out;
}

tervane_core::appearance::skin::Pixels review_cape() {
  tervane_core::appearance::skin::Pixels out{.rgba = {}, .width = 64, .height = 32};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool stripe = (x + y) % 6 < 2;
      out.rgba.insert(out.rgba.end(), {static_cast<std::uint8_t>(stripe ? 0xf2 : 0xb0),
                                       static_cast<std::uint8_t>(stripe ? 0xc0 : 0x22),
                                       static_cast<std::uint8_t>(stripe ? 0x30 : 0x2a), 255});
    }
  }
  return out;
}

// The schematic viewer's widget in its states: preparing, a preview without block assets, and a
// picture with the pointer capture refused, as offscreen always refuses it. No block assets can
// be had here, so the picture is a drawn stand-in handed over as the preview thread would.
class ReviewPreview final : public tervane_ui::model_view::viewer::WorkerEnd {
 public:
  ReviewPreview() {
    auto [sender, receiver] = tervane_runtime::bounded<tervane_ui::model_view::worker::EventResult>(4);
    sender_.emplace(std::move(sender));
    receiver_.emplace(std::move(receiver));
  }
  void put(const tervane_ui::model_view::viewer::View&, std::uint32_t width, std::uint32_t height) override {
    QImage picture(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x9d, 0xc4, 0xe8));
    sky.setColorAt(1, QColor(0xe6, 0xee, 0xf4));
    p.fillRect(picture.rect(), sky);
    const QPointF centre(width / 2.0, height / 2.0);
    const qreal side = std::min(width, height) / 4.0;
    const QPointF top[] = {centre + QPointF(0, -side), centre + QPointF(side, -side / 2), centre,
                           centre + QPointF(-side, -side / 2)};
    const QPointF left[] = {centre + QPointF(-side, -side / 2), centre, centre + QPointF(0, side),
                            centre + QPointF(-side, side / 2)};
    const QPointF right[] = {centre, centre + QPointF(side, -side / 2), centre + QPointF(side, side / 2),
                             centre + QPointF(0, side)};
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8a, 0x8a, 0x8a));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(0x6b, 0x6b, 0x6b));
    p.drawPolygon(left, 4);
    p.setBrush(QColor(0x55, 0x55, 0x55));
    p.drawPolygon(right, 4);
    p.end();
    tervane_ui::model_view::worker::Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(picture.constBits(), picture.constBits() + picture.sizeInBytes());
    (void)sender_->try_send(tervane_ui::model_view::worker::Event{
        tervane_ui::model_view::worker::event::Frame{std::move(frame), std::nullopt}});
  }
  void queue(tervane_ui::model_view::worker::Job) override {}
  const tervane_runtime::BoundedReceiver<tervane_ui::model_view::worker::EventResult>& events() const override {
    return *receiver_;
  }

 private:
  std::optional<tervane_runtime::BoundedSender<tervane_ui::model_view::worker::EventResult>> sender_;
  std::optional<tervane_runtime::BoundedReceiver<tervane_ui::model_view::worker::EventResult>> receiver_;
};

bool write_model_viewer(const Options& options) {
  namespace mv = tervane_ui::model_view;
  const std::string tone = tone_name();
  mv::viewer::Viewer::Options made;
  made.inline_ = true;
  made.start_worker = [](auto&&...) -> std::expected<std::unique_ptr<mv::viewer::WorkerEnd>, std::string> {
    return std::make_unique<ReviewPreview>();
  };
  mv::viewer::Viewer viewer(std::move(made));
  mv::ViewerWidget widget(viewer);
  widget.resize(720, 480);
  widget.show();
  settle(100);
  bool ok = save(widget.grab(), options.out / (tone + "-model-viewer-loading.png"));

  tervane_core::worlds::schematic_assets::ModelPreview offline;
  offline.plan.problem = tervane_core::worlds::schematic_assets::BundleUnreachable::IndexUnreachable;
  viewer.assets(std::move(offline));
  settle(100);
  ok &= save(widget.grab(), options.out / (tone + "-model-viewer-offline.png"));

  viewer.retry();
  tervane_core::worlds::schematic_assets::ModelPreview drawn;
  drawn.baked.emplace();
  viewer.assets(std::move(drawn));
  widget.repaint();
  settle_until([&] { return viewer.state().is_ready(); }, 2000);
  viewer.select_mode(mv::viewer::Mode::Explore);
  viewer.capture(360, 240);
  settle(100);
  ok &= save(widget.grab(), options.out / (tone + "-model-viewer-capture-refused.png"));
  return ok;
}

bool write_model_dialog(const Options& options) {
  namespace mv = tervane_ui::model_view;
  const std::string tone = tone_name();
  bool ok = true;
  {
    // Embedded, as the studio shows it.
    mv::viewer::Viewer::Options made;
    made.inline_ = true;
    mv::viewer::Viewer viewer(std::move(made));
    QWidget pane;
    pane.resize(760, 480);
    auto* column = new QVBoxLayout(&pane);
    column->setContentsMargins(16, 16, 16, 16);
    auto* display = new mv::ViewerDisplay(viewer);
    column->addWidget(display);
    pane.show();
    settle(150);
    ok &= save(pane.grab(), options.out / (tone + "-model-inline-loading.png"));
    viewer.assets(tervane_app::review::review_model());
    settle_until([&] { return viewer.state().kind != mv::viewer::State::Kind::Loading; }, 60000);
    settle_until([&] { return viewer.cell_bounds().has_value(); }, 5000);
    viewer.choose_slice(1);
    viewer.go_to_layer(2);
    settle(600);
    ok &= save(pane.grab(), options.out / (tone + "-model-inline-ready.png"));
    viewer.retry();
    viewer.assets(std::unexpected(std::string("schematics/tower.litematic: unexpected end of file")));
    settle(150);
    ok &= save(pane.grab(), options.out / (tone + "-model-inline-failed.png"));
  }
  {
    // The dialog a plug-in page opens, over a window of the page's size.
    QWidget window;
    window.resize(1000, 700);
    window.show();
    mv::modal::ModelView model({.source = [](std::uint64_t) {}});
    model.open(&window);
    auto* dialog = model.dialog();
    settle(200);
    ok &= save(dialog->grab(), options.out / (tone + "-model-dialog-loading.png"));
    model.assets(tervane_app::review::review_model());
    settle_until([&] { return model.viewer()->state().kind != mv::viewer::State::Kind::Loading; }, 60000);
    settle(600);
    ok &= save(dialog->grab(), options.out / (tone + "-model-dialog-ready.png"));
    tervane_core::worlds::schematic_assets::ModelPreview offline;
    offline.plan.problem = tervane_core::worlds::schematic_assets::BundleUnreachable::IndexUnreachable;
    model.viewer()->retry();
    model.viewer()->assets(std::unexpected(std::string("the plug-in stopped: no such file")));
    settle(150);
    ok &= save(dialog->grab(), options.out / (tone + "-model-dialog-failed.png"));
  }
  mv::worker::join_preview_workers();
  return ok;
}

bool write_skins(const Options& options) {
  using namespace tervane_ui::skin_view;
  using tervane_ui::skin_dialog::SkinDialog;
  const std::string tone = tone_name();
  SkinViewer viewer([](std::function<void()> work) { tervane_ui::runtime::start_pooled(std::move(work)); });
  QWidget window;
  window.setObjectName(QStringLiteral("review-skins"));
  window.resize(960, 800);
  window.setAutoFillBackground(true);
  QPalette ground = window.palette();
  ground.setColor(QPalette::Window, tervane_ui::kit::qcolor(tervane_ui::kit::body().page));
  window.setPalette(ground);
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(32, 32, 32, 32);
  row->setSpacing(32);
  auto* view = new SkinView(viewer);
  view->setFixedWidth(380);
  row->addWidget(view, 0, Qt::AlignTop);
  std::vector<tervane_ui::skin_dialog::SkinIntent> sent;
  auto* form = new SkinDialog([&](tervane_ui::skin_dialog::SkinIntent intent) { sent.push_back(std::move(intent)); },
                              "offline:review",
                              tervane_core::settings::LocalSkin{.model = tervane_core::settings::SkinModel::Slim,
                                                                .skin = "/home/kai/skins/night walk.png",
                                                                .cape = std::nullopt},
                              "https://littleskin.cn", tervane_ui::platform::panels());
  row->addWidget(form, 1, Qt::AlignTop);
  window.show();

  Look look = Look::from_core({.skin = review_skin(qRgb(0x2f, 0x8f, 0x83), qRgb(0x3b, 0x3f, 0x6e), qRgb(0x4a, 0x32, 0x22)),
                               .cape = review_cape(),
                               .model = tervane_core::settings::SkinModel::Wide});
  viewer.set_look(look);
  viewer.try_on(KeepCape{.skin = texture_of(review_skin(qRgb(0xe0, 0x7a, 0x2a), qRgb(0x2a, 0x2a, 0x30), qRgb(0xe8, 0xd0, 0x70))),
                         .model = tervane_core::settings::SkinModel::Slim});
  settle_until([&] { return viewer.picture().has_value() && !viewer.drawing(); }, 5000);
  settle(200);
  bool ok = save(window.grab(), options.out / (tone + "-skins-trial.png"));

  viewer.try_on(std::nullopt);
  viewer.set_look(std::unexpected(tervane_ui::live::AccountFailure{
      std::string(tervane_ui::i18n::text("account-auth-network")),
      "appearance request failed: could not connect to the server"}));
  form->choose_kind(tervane_ui::skin_dialog::SkinKind::Site);
  form->address_input()->setText(QStringLiteral("https://skins.example.org/csl/"));
  form->submit();
  form->saved(tervane_ui::live::AccountFailure{std::string(tervane_ui::i18n::text("account-failure-save")),
                                               "could not write settings.json: no space left on device"});
  settle_until([&] { return viewer.picture().has_value() && !viewer.drawing(); }, 5000);
  settle(200);
  ok &= save(window.grab(), options.out / (tone + "-skins-offline-form.png"));
  return ok;
}

// The Accounts page's detail with the skin editor open: a Microsoft account editing its own look
// (its profile, capes and look handed to the wardrobe and the viewer directly, as nothing is
// signed in here), then an offline account editing a library skin. Two library skins are made
// in a temporary folder and imported; the accounts are made as for --accounts.
bool write_account_looks(Program& program, const Options& options) {
  namespace skin = tervane_core::appearance::skin;
  auto& shell = program.shell();
  auto service = shell.worker().service;
  QWidget& window = program.window();
  const std::string tone = tone_name();
  {
    auto settings = service->settings()->lock();
    if (settings->settings().accounts.empty()) {
      (void)settings->add_offline_account("Steve", std::nullopt);
      if (auto id = tervane_core::accounts::ProfileId::parse("fedcba9876543210fedcba9876543210")) {
        (void)settings->sign_in_microsoft(*id, "Notch");
      }
      (void)settings->select_account("Steve");
    }
  }
  const auto folder = std::filesystem::temp_directory_path() / "tervanex-review-looks";
  std::filesystem::create_directories(folder);
  const std::pair<const char*, skin::Pixels> pictures[] = {
      {"Night walk.png", review_skin(qRgb(0x2f, 0x8f, 0x83), qRgb(0x3b, 0x3f, 0x6e), qRgb(0x4a, 0x32, 0x22))},
      {"Harvest.png", review_skin(qRgb(0xe0, 0x7a, 0x2a), qRgb(0x2a, 0x2a, 0x30), qRgb(0xe8, 0xd0, 0x70))}};
  const bool empty_library = service->appearance().skin_library().value_or(std::vector<skin::LibrarySkin>{}).empty();
  for (const auto& [name, pixels] : pictures) {
    auto png = skin::encode_png(pixels);
    if (!png) continue;
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    if (empty_library) (void)service->appearance().import_library_skin(folder / name, std::nullopt);
  }
  shell.reload_lists();
  shell.navigation().select_route(tervane_ui::route::Route::Accounts);
  settle(800);
  auto& accounts = shell.accounts();
  auto show = [&](bool microsoft) -> const tervane_ui::features::accounts::AccountViewer* {
    const auto& rows = accounts.inputs().accounts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].microsoft == microsoft && !rows[i].third_party) {
        accounts.select(i);
        break;
      }
    }
    const auto* viewer = accounts.viewer();
    if (viewer == nullptr || !viewer->wardrobe) return nullptr;
    // The listing's two stages and the look read land first.
    settle_until([&] { return viewer->wardrobe->is_listed() && !viewer->wardrobe->drawing_pictures(); }, 5000);
    settle(600);
    return viewer;
  };
  // The editor stands under the viewer: the detail is scrolled to its end for the picture.
  auto scroll_to_end = [&] {
    if (auto* area = window.findChild<QAbstractScrollArea*>(QStringLiteral("account-detail"))) {
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      settle(200);
    }
  };
  bool ok = true;
  if (const auto* viewer = show(true)) {
    auto& wardrobe = *viewer->wardrobe;
    const skin::MojangProfile profile{
        .id = "fedcba9876543210fedcba9876543210",
        .name = "Notch",
        .skins = {{.id = "s", .url = "u", .state = "ACTIVE", .variant = skin::SkinModel::Wide}},
        .capes = {{.id = "c1", .url = "u", .state = "ACTIVE", .alias = "Migrator"},
                  {.id = "c2", .url = "u", .state = "INACTIVE", .alias = "Vanilla"}}};
    wardrobe.listed(wardrobe.library(), profile, std::nullopt);
    std::vector<std::pair<std::string, skin::AccountLook>> looks;
    for (const auto& entry : wardrobe.library()) {
      looks.emplace_back(entry.id, skin::AccountLook{pictures[looks.size() % 2].second, std::nullopt, entry.model});
    }
    wardrobe.update_pictures(std::move(looks), std::vector<std::pair<std::string, skin::Pixels>>{
                                                   {"c1", review_cape()}, {"c2", review_cape()}});
    viewer->skin_viewer->set_look(tervane_ui::skin_view::Look::from_core(
        {.skin = pictures[0].second, .cape = review_cape(), .model = skin::SkinModel::Wide}));
    settle_until([&] { return !wardrobe.drawing_pictures(); }, 5000);
    settle(600);
    ok &= save(window.grab(), options.out / (tone + "-accounts-wardrobe-microsoft.png"));
    wardrobe.open_editor();
    wardrobe.choose_editor_model(skin::SkinModel::Slim);
    settle_until([&] { return !wardrobe.drawing_pictures(); }, 5000);
    settle(600);
    scroll_to_end();
    ok &= save(window.grab(), options.out / (tone + "-accounts-editor-microsoft.png"));
    wardrobe.close_editor();
  }
  if (const auto* viewer = show(false)) {
    auto& wardrobe = *viewer->wardrobe;
    wardrobe.open_editor();
    settle(600);
    ok &= save(window.grab(), options.out / (tone + "-accounts-wardrobe-offline-form.png"));
    wardrobe.close_editor();
    if (!wardrobe.library().empty()) wardrobe.edit_skin(wardrobe.library().back().id);
    if (wardrobe.editor()) wardrobe.selected_replacement(folder / "Harvest.png");
    settle(1000);
    scroll_to_end();
    ok &= save(window.grab(), options.out / (tone + "-accounts-editor-offline.png"));
    wardrobe.close_editor();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok;
}

// --- The start-up dialogs: the first-run disclaimer, the release notes, the photosensitivity note.

// On a data folder without the agreement the start-up words open the disclaimer; the window
// pictures wait for it.
void wait_for_start_dialog(Program& program) {
  const auto& service = program.shell().worker().service;
  if (!service || service->settings_operations().settings().terms_agreed()) return;
  auto* root = tervane_ui::kit::OverlayRoot::of(&program.window());
  QElapsedTimer clock;
  clock.start();
  while (root != nullptr && root->dialog() == nullptr && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  settle(200);
}

// The pages are pictured without the start-up dialogs in front (nothing is answered).
void close_start_dialogs(Program& program) {
  auto* root = tervane_ui::kit::OverlayRoot::of(&program.window());
  while (root != nullptr && root->dialog() != nullptr &&
         (root->dialog()->objectName() == "terms-dialog" || root->dialog()->objectName() == "release-notes-dialog")) {
    root->close_dialog();
  }
  settle(50);
}

// Each dialog in English and in Chinese: `<tone>-<dialog>-<en|zh>.png`.
bool write_dialogs(Program& program, const Options& options) {
  QWidget* window = &program.window();
  auto* root = tervane_ui::kit::OverlayRoot::of(window);
  if (root == nullptr) return false;
  const std::string site = program.shell().worker().service ? program.shell().worker().service->endpoints().tervane_site
                                                            : std::string("https://tervanex.org");
  using tervane_ui::release_notes::since;
  const std::pair<std::string, std::function<void()>> dialogs[] = {
      {"terms-first-run",
       [&] { tervane_ui::terms::show(tervane_ui::terms::Answers{[] {}, [] {}}, window, tervane_ui::terms::game_site); }},
      {"terms-read-only", [&] { tervane_ui::terms::show(std::nullopt, window, tervane_ui::terms::game_site); }},
      {"release-notes",
       [&] { tervane_ui::release_notes::dialog::show(since("0.2.1", tervane_core::launcher_version), false, window, site); }},
      {"release-notes-one",
       [&] { tervane_ui::release_notes::dialog::show(since(std::nullopt, tervane_core::launcher_version), true, window, site); }},
      {"photosensitivity", [&] { tervane_ui::photosensitivity::warn([] {}, window); }},
  };
  bool ok = true;
  const std::pair<tervane_core::settings::Language, const char*> languages[] = {
      {tervane_core::settings::Language::English, "en"}, {tervane_core::settings::Language::SimplifiedChinese, "zh"}};
  for (const auto& [language, name] : languages) {
    tervane_ui::i18n::apply_language(language);
    if (program.glue().sync) program.glue().sync();  // the fallback faces follow the language
    for (const auto& [id, open] : dialogs) {
      open();
      settle(250);
      ok &= save(window->grab(), options.out / (tone_name() + "-" + id + "-" + name + ".png"));
      while (root->dialog() != nullptr) root->close_dialog();
    }
  }
  return ok;
}

// A "level.dat" with the fields the home places read.
std::string places_level_dat(const std::string& name, std::int64_t played, std::int32_t mode, bool hardcore,
                             bool cheats) {
  std::string out;
  const auto name_of = [&](std::string_view text) {
    out.push_back(static_cast<char>(text.size() >> 8));
    out.push_back(static_cast<char>(text.size() & 0xFF));
    out.append(text);
  };
  const auto number = [&](std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
  };
  out.push_back(0x0A);
  name_of("");
  out.push_back(0x0A);
  name_of("Data");
  out.push_back(0x04);
  name_of("LastPlayed");
  number(static_cast<std::uint64_t>(played), 8);
  out.push_back(0x08);
  name_of("LevelName");
  name_of(name);
  out.push_back(0x03);
  name_of("GameType");
  number(static_cast<std::uint32_t>(mode), 4);
  out.push_back(0x01);
  name_of("hardcore");
  out.push_back(hardcore ? 1 : 0);
  out.push_back(0x01);
  name_of("allowCommands");
  out.push_back(cheats ? 1 : 0);
  out.push_back(0x0A);
  name_of("Version");
  out.push_back(0x08);
  name_of("Name");
  name_of("1.21.4");
  out.push_back(0x00);
  out.push_back(0x00);
  out.push_back(0x00);
  return out;
}

// Home with a game's places: five worlds (three shown), a server answering from loopback with
// its icon and message, one that does not answer, the play record, and the attention rows.
bool write_places(Program& program, const Options& options) {
  auto& shell = program.shell();
  const auto service = shell.worker().service;
  if (!service) return false;
  QImage icon(64, 64, QImage::Format_ARGB32);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) icon.setPixelColor(x, y, QColor::fromHsv((x * 4 + y) % 360, 160, 90 + y * 2));
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  icon.save(&buffer, "PNG");
  review::StatusPeer peer("data:image/png;base64," + png.toBase64().toStdString());
  auto made = service->instance_library().create_instance("Home places", "1.21.4",
                                                           tervane_core::instances::Loader::Fabric, "0.16.9");
  if (!made) return false;
  const std::string id = made->id;
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const struct {
    const char* folder;
    const char* name;
    std::int64_t ago_ms;
    std::int32_t mode;
    bool hardcore;
    bool cheats;
  } worlds[] = {{"Survival", "Survival Island", 3'600'000, 0, false, false},
                {"creative-1", "Creative flat", 90'000'000, 1, false, true},
                {"Hard", "One life", 400'000'000, 0, true, false},
                {"old", "Old map", 900'000'000, 2, false, false},
                {"older", "Older map", 990'000'000, 0, false, false}};
  for (const auto& world : worlds) {
    const auto folder = service->layout().game(id) / "saves" / world.folder;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "level.dat", std::ios::binary)
        << places_level_dat(world.name, now_ms - world.ago_ms, world.mode, world.hardcore, world.cheats);
  }
  (void)service->world_operations().add_server(id, {.name = "Loopback SMP", .ip = peer.address(), .icon = std::nullopt});
  (void)service->world_operations().add_server(id, {.name = "Gone server", .ip = "127.0.0.1:1", .icon = std::nullopt});
  {
    auto store = service->instances().lock();
    (void)store->record_session(id, static_cast<std::uint64_t>(now_ms / 1000) - 3'600, 5 * 3'600 + 1'200);
  }
  {
    auto settings = service->settings()->lock();
    (void)settings->set_current_instance(id);
  }
  shell.follow_launcher();
  shell.navigation().select_route(tervane_ui::route::Route::Home);
  QElapsedTimer clock;
  clock.start();
  const auto& model = shell.live_model();
  const auto answered = [&] {
    if (!model.places || model.places->instance_id != id || model.attention.empty() || model.checking) return false;
    return std::ranges::all_of(model.places->places, [](const tervane_ui::live::Place& place) {
      const auto* server = std::get_if<tervane_ui::live::ServerPlace>(&place.kind);
      return server == nullptr || !std::holds_alternative<tervane_ui::live::Checking>(server->state);
    });
  };
  while (!answered() && clock.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  settle(900);  // the overlay's and the list's entrances end
  auto* scroll = shell.home_page().scroll().verticalScrollBar();
  const std::string tone = tone_name();
  bool ok = save(program.window().grab(), options.out / (tone + "-home-places.png"));
  scroll->setValue(scroll->maximum());
  settle(100);
  ok &= save(program.window().grab(), options.out / (tone + "-home-places-scrolled.png"));
  // The same game's page: its worlds, then its servers answering their pings.
  shell.open_game(id, std::nullopt, &program.window());
  settle(600);
  if (auto* page = shell.game_page(id)) {
    auto& game = page->view();
    game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::Worlds), &program.window());
    settle(900);
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-worlds.png"));
    game.open_worlds_sub(1, &program.window());
    clock.restart();
    const auto pinged = [&] {
      return game.server_states().size() == 2 &&
             std::ranges::none_of(game.server_states(), [](const auto& state) {
               return std::holds_alternative<tervane_ui::live::Checking>(state.second);
             });
    };
    while (!pinged() && clock.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle(600);
    ok &= save(program.window().grab(), options.out / (tone + "-game-page-servers.png"));
  }
  return ok;
}

// A project opened as a result card opens it, then each of its tabs and the picture viewer.
bool write_project(Program& program, const Options& options) {
  auto& shell = program.shell();
  shell.open_project(tervane_ui::features::discover::ProjectKind::mod, "tervane.modrinth", "AANobbMI");
  const auto opened = shell.location().project;
  if (!opened) return false;
  auto& view = *opened->view;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 15000 && view.state().is<tervane_ui::features::discover::project_detail::DetailState::Loading>()) settle(50);
  bool ok = true;
  const char* names[] = {"about", "versions", "gallery"};
  for (std::size_t tab = 0; tab < 3; ++tab) {
    view.select_tab(tab);
    settle(700);  // the body's entrance ends, the pictures arrive
    ok &= save(program.window().grab(), options.out / (tone_name() + "-project-" + names[tab] + ".png"));
  }
  view.open_picture(1);
  settle(700);
  ok &= save(program.window().grab(), options.out / (tone_name() + "-project-viewer.png"));
  view.close_picture();
  settle(100);
  return ok;
}

// The About tab of a description with a table, a picture and links: as written, translated
// (the switch turned on in the settings, the translate key clicked, the loopback translation
// services answering) and partly translated.
bool write_project_about(Program& program, const Options& options) {
  namespace detail = tervane_ui::features::discover::project_detail;
  auto& shell = program.shell();
  shell.open_project(tervane_ui::features::discover::ProjectKind::mod, "tervane.modrinth", "AANobbMI");
  const auto opened = shell.location().project;
  if (!opened) return false;
  auto view = opened->view;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 15000 && view->state().is<detail::DetailState::Loading>()) settle(50);
  const auto* loaded = view->state().loaded();
  if (loaded == nullptr || loaded->project.gallery.empty()) return false;
  auto rich = std::make_shared<tervane_core::content::installed::ProjectDetail>(*loaded);
  const std::string& picture = rich->project.gallery.front().url;
  rich->project.body = review::TranslationPeer::description(picture.substr(0, picture.find("/pictures/")));
  rich->project.format = tervane_core::content::TextFormat::Markdown;
  view->set_state({detail::DetailState::Loaded{rich}});
  view->select_tab(0);
  settle(900);
  bool ok = save(program.window().grab(), options.out / (tone_name() + "-project-about-original.png"));

  const auto& service = shell.worker().service;
  if (!service) return false;
  auto preferences = service->settings_operations().settings().preferences;
  preferences.translation.enabled = true;
  if (!service->settings_operations().set_preferences(preferences)) return false;
  shell.set_translate(true);
  settle(300);
  view->toggle_translation(&program.window());
  clock.restart();
  while (clock.elapsed() < 15000 && view->translation().translating) settle(50);
  settle(900);
  ok &= view->translation().showing_translation;
  ok &= save(program.window().grab(), options.out / (tone_name() + "-project-about-translated.png"));

  // A partial answer, as when one batch of pieces could not be translated.
  view->toggle_translation(&program.window());
  view->toggle_translation(&program.window());
  std::string kept = view->translation().body.value_or("");
  const std::pair<std::string_view, std::string_view> untranslated[] = {{"更快的区块渲染", "Faster chunk rendering"},
                                                                      {"更少的卡顿", "Fewer stutters"}};
  for (const auto& [chinese, english] : untranslated) {
    if (auto at = kept.find(chinese); at != std::string::npos) kept.replace(at, chinese.size(), english);
  }
  view->set_translation(view->translation().body_generation, detail::TranslatedDocument{kept, true});
  settle(900);
  ok &= save(program.window().grab(), options.out / (tone_name() + "-project-about-partial.png"));
  return ok;
}

// The Discover route after its first search of the loopback Modrinth, at a narrow width (the
// filters behind their key) and a wide one (the sidebar beside the cards).
bool write_discover(Program& program, const Options& options) {
  auto& shell = program.shell();
  shell.navigation().select_route(tervane_ui::route::Route::Discover);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 15000 && !shell.discover().state().status.is<tervane_ui::features::discover::SearchStatus::Loaded>()) {
    settle(50);
  }
  const QSize before = program.window().size();
  bool ok = true;
  for (int width : {959, 1280}) {
    program.window().resize(width, before.height());
    settle(600);  // the results' entrance ends, the icons arrive
    ok &= save(program.window().grab(), options.out / (tone_name() + "-discover-" + std::to_string(width) + ".png"));
  }
  // Cards marked installed and updatable, then the dependency prompt over the page.
  {
    auto state = shell.discover().state();
    state.installed["AANobbMI"] = {.file_name = "sodium-0.5.jar", .version_id = "v5", .update = std::nullopt};
    state.installed["P7ds"] = {.file_name = "drawers-1.0.jar", .version_id = "d1", .update = std::string("d2")};
    shell.discover().replace_state(std::move(state));
    settle(400);
    ok &= save(program.window().grab(), options.out / (tone_name() + "-discover-marks.png"));
    tervane_core::content::installed::DependencyNeed indium{.project_id = "Orvt0mRa", .title = "Indium", .version = {}};
    indium.version.emplace();
    indium.version->number = "1.0.30+mc1.20.4";
    tervane_core::content::installed::DependencyNeed api_need{.project_id = "P7dR8mSH", .title = "Fabric API", .version = {}};
    api_need.version.emplace();
    api_need.version->number = "0.92.2+1.20.1";
    const tervane_core::content::installed::DependencyNeed old_need{.project_id = "x", .title = "Reese's Sodium Options",
                                                                     .version = std::nullopt};
    tervane_ui::features::discover::dependencies::open_prompt(
        "Sodium",
        {.required = {api_need, old_need}, .optional = {indium}, .incompatible = {"OptiFine", "Rubidium"}},
        [](std::vector<std::string>, QWidget*) {}, &program.window());
    settle(400);
    ok &= save(program.window().grab(), options.out / (tone_name() + "-discover-dependencies.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(&program.window())) root->close_dialog();
  }
  program.window().resize(before);
  return ok;
}

// The About tab's update line as this build shows it (it cannot update itself), then a ready
// update faked into the shell, with the navigation bar's restart key.
bool write_update(Program& program, const Options& options) {
  using tervane_ui::features::settings::SettingsPage;
  using tervane_ui::live::UpdateStatus;
  auto& shell = program.shell();
  shell.navigation().select_route(tervane_ui::route::Route::Settings);
  QElapsedTimer clock;
  clock.start();
  while ((shell.settings().redraws() == 0 || shell.live_model().update.kind == UpdateStatus::Kind::NotChecked) &&
         clock.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  auto* page = dynamic_cast<SettingsPage*>(shell.page());
  if (page == nullptr) {
    std::fprintf(stderr, "the Settings tab shows no settings page\n");
    return false;
  }
  page->choose_tab(tervane_ui::features::settings::SettingsTab::About);
  page->refresh();
  settle(250);
  bool ok = save(program.window().grab(), options.out / (tone_name() + "-update-restricted.png"));
  shell.set_update_status({.kind = UpdateStatus::Kind::UpdateReady, .text = "0.3.0", .restriction = {}});
  page->refresh();
  settle(250);
  ok &= save(program.window().grab(), options.out / (tone_name() + "-update-ready.png"));
  return ok;
}

// The library's presets tab (two presets, one bound to a game with two undecided changes) and
// that game's Options group.
bool write_presets(Program& program, const Options& options) {
  using tervane_core::game_settings::GameSettingValue;
  using Group = tervane_core::game_settings::catalog::GameSettingGroup;
  make_samples(program);
  auto& shell = program.shell();
  const auto service = shell.worker().service;
  const auto view = service->instance_library().library();
  if (view.instances.empty()) return false;
  const std::string id = view.instances.front().id;
  auto& settings = service->game_settings();
  const auto file = service->layout().game(id) / "options.txt";
  const auto write = [&](const std::string& fov, const std::string& distance) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "version:3953\nautoJump:true\nfov:" << fov << "\ngamma:0.5\nrenderDistance:" << distance
                        << "\nmaxFps:120\nguiScale:2\nsoundCategory_master:0.8\nsoundCategory_music:0.3\n"
                           "lang:en_us\nkey_key.jump:key.keyboard.space\nchatVisibility:0\n";
  };
  if (auto stored = settings.settings_presets(); stored && stored->empty()) {
    write("0.25", "12");
    auto everyday = settings.create_settings_preset(id, "Everyday", {Group::Controls, Group::Sound, Group::Video});
    (void)settings.create_settings_preset(id, "Quiet building", {Group::Sound});
    if (everyday && settings.bind_settings_preset(id, *everyday) && settings.apply_game_settings(id)) {
      write("0.5", "16");  // the game changed two shared options while it ran
      (void)settings.capture_after_exit(id);
    }
  }
  shell.reload_lists();
  settle(800);
  shell.navigation().select_route(tervane_ui::route::Route::Library);
  shell.library().choose_tab(3);
  settle(400);
  const std::string tone = tone_name();
  bool ok = save(program.window().grab(), options.out / (tone + "-library-presets.png"));
  shell.library().choose_tab(0);
  shell.open_game(id, std::nullopt, &program.window());
  settle(800);
  auto* page = shell.game_page(id);
  if (page == nullptr) return false;
  page->view().open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::Settings), &program.window());
  page->view().select_settings_group(1, &program.window());
  settle(900);
  ok &= save(program.window().grab(), options.out / (tone + "-game-options.png"));
  return ok;
}

// A game's content tab against the loopback Modrinth: the rows with one selected, the filter's
// list opened, the version switch with a changelog, and the update-all and delete questions.
bool write_content(Program& program, const Options& options) {
  auto& shell = program.shell();
  const auto& service = shell.worker().service;
  if (!service) return false;
  auto made = service->instances().lock()->create(
      {.name = "Fabulous", .game_version = "1.20.1", .loader_version = std::nullopt,
       .loader = tervane_core::instances::Loader::Fabric},
      100);
  if (!made) return false;
  review::ContentPeer::fill(service->layout().game(made->id) / "mods");
  shell.reload_lists();
  settle(300);
  shell.open_game(made->id, std::nullopt, &program.window());
  settle(500);
  auto* page = shell.game_page(made->id);
  if (page == nullptr) return false;
  auto& game = page->view();
  QWidget* window = &program.window();
  game.open_tab(static_cast<std::size_t>(tervane_ui::instance_detail::Tab::Content), window);
  settle_until([&] { return game.content(1) && *game.content(1) && !game.is_loading(tervane_ui::instance_detail::Section::Mods); },
               15000);
  settle(600);
  const std::string tone = tone_name();
  game.toggle_selected("lithium-0.11.2.jar");
  settle(300);
  bool ok = save(window->grab(), options.out / (tone + "-content.png"));
  game.clear_selection();
  settle(200);
  if (auto* filter = window->findChild<QWidget*>(QStringLiteral("content-filter"))) {
    auto* select = static_cast<tervane_ui::kit::SearchSelect*>(filter);
    select->open();
    settle(300);
    if (select->search() != nullptr) select->search()->setText(QStringLiteral("d"));
    settle(200);
    ok &= save(window->grab(), options.out / (tone + "-content-filter.png"));
    if (select->list() != nullptr) ok &= save(select->list()->window()->grab(), options.out / (tone + "-content-filter-list.png"));
    select->choose(1);
    settle(300);
    ok &= save(window->grab(), options.out / (tone + "-content-updates.png"));
    game.set_content_filter(0);
    settle(200);
  }
  for (const auto& entry : (**game.content(1)).entries) {
    if (entry.item.file_name != "sodium-0.5.8.jar") continue;
    if (game.open_switch(entry, true, window)) tervane_ui::instance_detail::content::open_switch_dialog(game, window);
  }
  settle(1500);  // the versions, then the changelog
  ok &= save(window->grab(), options.out / (tone + "-content-switch.png"));
  if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
  settle(300);
  // Without an update (another review run's peer answered first) the key has nothing to do.
  auto* all = window->findChild<tervane_ui::key::KeyButton*>(QStringLiteral("content-update-all"));
  if (all != nullptr && all->spec().click) {
    all->spec().click();
    settle(400);
    ok &= save(window->grab(), options.out / (tone + "-content-update-all.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
    settle(300);
  }
  game.toggle_selected("lithium-0.11.2.jar");
  game.toggle_selected("my-tweaks.jar");
  settle(300);
  auto* remove = window->findChild<tervane_ui::key::KeyButton*>(QStringLiteral("content-bulk-delete"));
  if (remove != nullptr && remove->spec().click) {
    remove->spec().click();
    settle(400);
    ok &= save(window->grab(), options.out / (tone + "-content-delete.png"));
    if (auto* root = tervane_ui::kit::OverlayRoot::of(window)) root->close_dialog();
  }
  game.clear_selection();
  settle(300);
  return ok;
}

// --- The start-page and review switches.

bool any_switch(const live::switches::PageSwitches& asked) { return !(asked == live::switches::PageSwitches{}); }

// What the switches need in the data folder before the window opens: the agreement (so no
// first-run dialog covers the page) and the game they name, or a current game for the recovery
// sample.
void prepare_switches(tervane_core::launcher_service::LauncherService& service,
                      const live::switches::PageSwitches& asked) {
  (void)service.settings_operations().accept_terms();
  std::optional<std::string> game;
  if (asked.instance) game = asked.instance->id;
  if (asked.recovery && !service.settings_operations().current_instance()) game = "survival";
  if (!game) return;
  {
    auto store = service.instances().lock();
    if (store->get(*game) == nullptr) {
      (void)store->create_as(*game, {"Survival", "1.21.4", std::nullopt, tervane_core::instances::Loader::Vanilla}, {},
                             false, 1);
    }
  }
  std::filesystem::create_directories(service.layout().game(*game));
  (void)service.settings_operations().set_current_instance(*game);
}

// Holds every runtime file of the loopback mirror part way, so the review download stays
// running until the gate opens.
void hold_runtime_files(review::PlayMirror& mirror, tervane_testkit::Gate& gate) {
  namespace fs = std::filesystem;
  const fs::path root = mirror.mirror.root();
  for (const auto& entry : fs::recursive_directory_iterator(root / "release-data")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = "/" + fs::relative(entry.path(), root).generic_string();
    mirror.mirror.server().inject(path, tervane_testkit::When::always(),
                                  tervane_testkit::Fault::hold_after(entry.file_size() / 3, gate));
  }
}

// Runs the UI thread until the switches' steps have run and what they opened has drawn.
void wait_for_switches(Program& program) {
  const auto& asked = program.started().switches.page;
  if (!any_switch(asked)) return;
  settle_until([] { return live::switches::settled(); }, 30000);
  if (auto opened = program.shell().location().project) {
    settle_until([&] {
      return !opened->view->state().is<tervane_ui::features::discover::project_detail::DetailState::Loading>();
    }, 15000);
  }
  // The entrances end, pictures and sections arrive, the live feed looks at the task board.
  settle(asked.activity ? 2500 : 900);
}

bool write_pictures(Program& program, const Options& options, review::PlayMirror* mirror) {
  wait_for_lists(program);
  wait_for_switches(program);
  wait_for_start_dialog(program);
  bool ok = true;
  int index = 0;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    ++index;
    ok &= save(window->grab(), options.out / (tone_name() + "-window-" + std::to_string(index) + ".png"));
  }
  if (options.tabs || options.failure || options.switchers || options.library || options.accounts || options.signin ||
      options.third_party || options.play || options.new_game || options.settings || options.activity ||
      options.game_page || options.dialogs || options.discover || options.project || options.project_about || options.account_looks || options.update ||
      options.presets || options.content || options.map || options.places || options.imports) {
    close_start_dialogs(program);
  }
  if (options.dialogs) ok &= write_dialogs(program, options);
  if (options.tabs) {
    auto& shell = program.shell();
    for (auto route : tervane_ui::route::all_routes) {
      shell.navigation().select_route(route);
      settle(250);  // a page made now is laid out and its entrance has ended
      std::string name(tervane_ui::route::label_id(route));
      name = name.substr(name.find('-') + 1);
      ok &= save(program.window().grab(), options.out / (tone_name() + "-" + name + ".png"));
    }
  }
  if (options.failure) ok &= write_failure(program, options);
  if (options.switchers) ok &= write_switchers(program, options);
  if (options.library) ok &= write_library(program, options);
  if (options.accounts) ok &= write_accounts(program, options);
  if (options.signin) ok &= write_sign_in(program, options);
  if (options.third_party) ok &= write_third_party(program, options);
  if (options.play) ok &= write_play(program, options, options.release);
  if (options.new_game) ok &= write_new_game(program, options);
  if (options.settings) ok &= write_settings(program, options);
  if (options.activity && mirror != nullptr) ok &= write_activity(program, options, *mirror);
  if (options.game_page) ok &= write_game_page(program, options);
  if (options.skins) ok &= write_skins(options);
  if (options.imports) ok &= write_imports(program, options);
  if (options.places) ok &= write_places(program, options);
  if (options.discover) ok &= write_discover(program, options);
  if (options.project) ok &= write_project(program, options);
  if (options.project_about) ok &= write_project_about(program, options);
  if (options.account_looks) ok &= write_account_looks(program, options);
  if (options.update) ok &= write_update(program, options);
  if (options.presets) ok &= write_presets(program, options);
  if (options.model_viewer) ok &= write_model_viewer(options);
  if (options.model_dialog) ok &= write_model_dialog(options);
  if (options.studio) ok &= review::write_studio(options.out, tone_name());
  if (options.studio_dialogs) ok &= review::write_studio_dialogs(options.out, tone_name());
  if (options.content) ok &= write_content(program, options);
  if (options.map) ok &= review::write_map(program, options.out, tone_name());
  if (options.screen) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      ok &= save(screen->grabWindow(0), options.out / (tone_name() + "-screen.png"));
    }
  }
  return ok;
}

// Runs `then` once, just after the widget's first paint has finished.
int usage(const char* name) {
  std::fprintf(stderr, "usage: %s <output folder> [--tabs] [--screen] [--failure] [--switchers] [--library] [--accounts] [--signin] [--third-party] [--play] [--new-game] [--activity] [--game-page] [--settings] [--skins] [--imports] [--dialogs] [--places] [--discover] [--project] [--project-about] [--account-looks] [--update] [--presets] [--model-viewer] [--model-dialog] [--studio] [--studio-dialogs] [--content] [--map]\n", name);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--tabs") {
      options.tabs = true;
    } else if (arg == "--screen") {
      options.screen = true;
    } else if (arg == "--switchers") {
      options.switchers = true;
    } else if (arg == "--library") {
      options.library = true;
    } else if (arg == "--accounts") {
      options.accounts = true;
    } else if (arg == "--signin") {
      options.signin = true;
    } else if (arg == "--third-party") {
      options.third_party = true;
    } else if (arg == "--play") {
      options.play = true;
    } else if (arg == "--new-game") {
      options.new_game = true;
    } else if (arg == "--settings") {
      options.settings = true;
    } else if (arg == "--activity") {
      options.activity = true;
    } else if (arg == "--game-page") {
      options.game_page = true;
    } else if (arg == "--skins") {
      options.skins = true;
    } else if (arg == "--imports") {
      options.imports = true;
    } else if (arg == "--dialogs") {
      options.dialogs = true;
    } else if (arg == "--failure") {
      options.failure = true;
    } else if (arg == "--account-looks") {
      options.account_looks = true;
    } else if (arg == "--places") {
      options.places = true;
    } else if (arg == "--discover") {
      options.discover = true;
    } else if (arg == "--project") {
      options.project = true;
    } else if (arg == "--project-about") {
      options.project_about = true;
    } else if (arg == "--update") {
      options.update = true;
    } else if (arg == "--presets") {
      options.presets = true;
    } else if (arg == "--model-viewer") {
      options.model_viewer = true;
    } else if (arg == "--model-dialog") {
      options.model_dialog = true;
    } else if (arg == "--studio") {
      options.studio = true;
    } else if (arg == "--studio-dialogs") {
      options.studio_dialogs = true;
    } else if (arg == "--map") {
      options.map = true;
    } else if (arg == "--content") {
      options.content = true;
    } else if (!arg.starts_with("--") && options.out.empty()) {
      options.out = arg;
    } else {
      return usage(argv[0]);
    }
  }
  if (options.out.empty()) return usage(argv[0]);

  VirtualDisplay display;
  if (options.screen) {
    if (!start_display(display)) {
      std::fprintf(stderr, "could not start Xvfb (tools/setup installs it)\n");
      return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  } else {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  if (!options.out.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.out, error);
  }

  // From here on the tool runs the program's own start-up.
  const auto environment = tervane_core::platform::current_environment();
  const auto asked = live::switches::read(environment);
  std::unique_ptr<review::PlayMirror> mirror;
  tervane_testkit::Gate held_download;
  tervane_app::backend::BackendOptions backend_options;
  // The settings page asks the download sources for their Java versions: the loopback mirror answers.
  if (options.play || options.activity || options.settings || asked.activity) {
    mirror = std::make_unique<review::PlayMirror>(options.activity || asked.activity ? activity_sizes
                                                                                      : tervane_testkit::GameMirrorSizes{});
    backend_options = mirror->options();
    options.release = mirror->modern_release();
    if (asked.activity && !options.activity) hold_runtime_files(*mirror, held_download);
  }
  std::unique_ptr<review::ContentPeer> content_peer;
  if (options.content) {
    content_peer = std::make_unique<review::ContentPeer>();
    backend_options.endpoints.modrinth_api = content_peer->base_url();
  }
  std::unique_ptr<review::DiscoverPeer> discover_peer;
  if (options.discover || options.project || options.project_about || asked.project) {
    discover_peer = std::make_unique<review::DiscoverPeer>();
    backend_options.endpoints.modrinth_api = discover_peer->base_url();
  }
  // Translations stay on this machine: every translation service is the loopback peer.
  auto translation_peer = std::make_unique<review::TranslationPeer>();
  backend_options.endpoints.edge_translation = translation_peer->base_url();
  backend_options.endpoints.content_mirror = translation_peer->base_url();
  backend_options.endpoints.tervane_site = translation_peer->base_url();
  // The map's game makes do without the internet: only files are reachable.
  if (options.map) backend_options.transport = std::make_shared<tervane_transfer::FileTransport>();
  auto opening = startup::begin(environment, std::move(backend_options));
  if (!opening) return opening.error();
  QApplication app(argc, argv);
  startup::prepare_ui(opening->switches());
  auto started = opening->finish();
  if (!started) return started.error();
  if (any_switch(asked)) prepare_switches(*started->backend.service(), asked);
  startup::Program program(app, std::move(*started));
  int status = 0;
  new review::FirstPaint(&program.shell(), [&] {
    // The X server shows the window a moment after Qt painted it.
    QTimer::singleShot(options.screen ? 600 : 0, [&] {
      status = write_pictures(program, options, mirror.get()) ? 0 : 1;
      QCoreApplication::quit();
    });
  });
  app.exec();
  // The held review download lets go, so the workers can end.
  held_download.open();
  if (asked.activity) (void)program.shell().worker().service->tasks().cancel(1);
  return status;
}
