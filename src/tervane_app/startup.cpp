#include "tervane_app/startup.hpp"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include <spdlog/spdlog.h>

#include "tervane_app/images.hpp"
#include "tervane_app/live/wiring.hpp"
#include "tervane_app/logging.hpp"
#include "tervane_app/relaunch.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/storage/recovery_note.hpp"
#include "tervane_core/version.hpp"
#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/model_view/workers.hpp"
#include "tervane_ui/pictures/picture_cache.hpp"
#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/runtime/pooled.hpp"
#include "tervane_ui/schematic_studio/thumbnails.hpp"
#include "tervane_ui/shell/chrome.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/shell/quit.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/world_explorer/worker.hpp"

namespace tervane_app::startup {
namespace {

constexpr std::string_view target = "tervanex";
constexpr std::chrono::milliseconds quit_patience{2000};
// A restart into an installed update waits longer for the data folder.
constexpr std::chrono::milliseconds relaunch_patience{10000};

using tervane_ui::qs;

QSize logical(WindowSize size) {
  return {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))};
}

// Fontconfig reads the environment as it loads, and the platform plugins take the desktop's
// start-up token out of it as the UI application starts: while a token is set, fontconfig loads
// with the first typeface instead, once the environment no longer changes.
bool environment_stays(const tervane_core::platform::Environment& environment) {
  return !environment.contains("DESKTOP_STARTUP_ID") && !environment.contains("XDG_ACTIVATION_TOKEN");
}

// Fontconfig reads its configuration and font caches on first use, which the first registered
// typeface would otherwise wait for: it is read on a thread of its own while the log, the core and
// the UI application start, and the typefaces then find it ready. Nothing happens where the UI
// library does not use fontconfig.
std::future<void> warm_fontconfig() {
  return std::async(std::launch::async, [] { tervane_ui::assets::read_font_configuration(); });
}

// The built-in themes (embedded files to parse) and the catalogue of the system's language are
// read while the core and the UI application start, before the window's appearance and its first
// text ask for them.
std::future<void> warm_themes_and_words(tervane_ui::i18n::Locale language) {
  return std::async(std::launch::async, [language] {
    (void)tervane_ui::theme::look::builtin();
    tervane_ui::i18n::parse_catalogue(language);
  });
}

}  // namespace

std::expected<Opening, int> begin(const tervane_core::platform::Environment& environment,
                                  backend::BackendOptions options) {
  auto root = backend::data_root(environment);
  if (!root) return std::unexpected(1);
  logging::install(*root);
  logging::logger(target)->info("{} {} starting", application_name, tervane_core::launcher_version);
  auto backend = std::async(std::launch::async, [root = *root, options = std::move(options)]() mutable {
    return backend::Backend::open_service(root, std::move(options));
  });
  return Opening(std::move(*root), read_switches(environment), std::move(backend));
}

std::expected<Started, int> Opening::finish() {
  auto log = logging::logger(target);
  auto opened = backend_.get();
  if (!opened) {
    log->error("could not open the data folder: {}", opened.error().message());
    refusal_ = refusal::of_open_failure(data_root_, opened.error().kind(), opened.error().message());
    return std::unexpected(1);
  }
  for (const auto& note : opened->service()->recovery_notes()) log->info("start-up recovery: {}", note.debug());
  return Started{.data_root = std::move(data_root_), .backend = std::move(*opened), .switches = std::move(switches_)};
}

std::expected<Started, int> start(const tervane_core::platform::Environment& environment,
                                  backend::BackendOptions options) {
  auto opening = begin(environment, std::move(options));
  if (!opening) return std::unexpected(opening.error());
  return opening->finish();
}

namespace {

// The part of `prepare_ui` that needs no typeface, so no fontconfig either.
void prepare_identity_and_language(const Switches& switches) {
  QGuiApplication::setApplicationName(qs(application_name));
  QGuiApplication::setApplicationDisplayName(qs(application_name));
  QGuiApplication::setDesktopFileName(qs(application_id));
  tervane_ui::platform::set_review_appearance(switches.appearance);
  // Before the first text is read: the quit action's name is then in the system's language, and
  // the catalogue of a language not shown is never parsed.
  tervane_ui::i18n::apply_language(tervane_ui::i18n::Language::System);
}

// Typefaces belong to the application object and are registered once for it: a second
// registration would add every face again. True for the call that is to register them.
bool first_font_registration() {
  constexpr const char* registered = "tervane-fonts-registered";
  if (qApp->property(registered).toBool()) return false;
  qApp->setProperty(registered, true);
  return true;
}

}  // namespace

void prepare_ui(const Switches& switches) {
  prepare_identity_and_language(switches);
  if (first_font_registration()) (void)tervane_ui::assets::register_fonts();
}

Program::Program(QApplication& app, Started started) : Program(app, started.switches) { attach(std::move(started)); }

std::expected<std::unique_ptr<Program>, int> Program::open(QApplication& app, Opening& opening) {
  // The shell is built while the core opens: both take a few milliseconds.
  std::unique_ptr<Program> program(new Program(app, opening.switches()));
  // The shell's first text has waited for typefaces registered beside it; what follows finds them too.
  tervane_ui::assets::await_fonts();
  auto started = opening.finish();
  if (!started) return std::unexpected(started.error());
  program->attach(std::move(*started));
  return program;
}

Program::Program(QApplication& app, const Switches& switches) : glue_(context_) {
  tervane_ui::kit::use_context(&context_);
  context_.installed_families = tervane_ui::theme::installed_families;
  prepare_ui(switches);
  quit_ = tervane_ui::shell::install_quit(app);
  if (auto client = images::ImageClient::create()) {
    tervane_ui::pictures::use_fetch(*client);
  } else {
    spdlog::warn("pictures from the web will not load: {}", client.error());
  }

  window_ = std::make_unique<QWidget>();
  window_->setObjectName(QStringLiteral("tervanex-main"));
  window_->addAction(quit_);
  tervane_ui::shell::chrome::apply_titlebar(*window_, tervane_ui::shell::chrome::window_titlebar());
  window_->setMinimumSize(logical(minimum_window_size));
  const QSize size = logical(start_size(switches));
  window_->resize(size);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
  pixels_.emplace(*window_);
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  shell_ = live::wiring::shell_for(*window_, &glue_);
  layout->addWidget(shell_);
}

void Program::attach(Started started) {
  pixels_.reset();  // before the window is shown or resized
  started_ = std::move(started);
  live::wiring::attach(live::wiring::make(started_->backend, glue_, started_->switches.still, started_->switches.page),
                       shell_, *window_);
  // Over everything: notifications and dialogs.
  new tervane_ui::kit::OverlayRoot(window_.get());
  window_->show();
  window_->activateWindow();
  window_->raise();
  shell_->setFocus();
}

Program::~Program() {
  pixels_.reset();
  window_.reset();
  tervane_ui::kit::use_context(nullptr);
}

int run(int argc, char** argv, const std::function<void(Program&)>& shown) {
  // Read once, here, before the log, the core's threads or the UI exist.
  const auto environment = tervane_core::platform::current_environment();
  // Fontconfig's read of its configuration, which the first text waits for, starts first. The
  // pool's threads, which the first frame's drawings ahead then find ready, are made right after:
  // made before it, they held its start back by the half millisecond they take; made later,
  // beside the UI application, they slowed the read by about a tenth.
  auto fontconfig = environment_stays(environment) ? warm_fontconfig() : std::future<void>{};
  tervane_ui::runtime::start_pool_threads(8);
  auto themes = warm_themes_and_words(tervane_ui::i18n::locale_of(tervane_ui::i18n::Language::System));
  auto opening = begin(environment);
  if (!opening) return opening.error();
  std::weak_ptr<const void> service;
  std::shared_ptr<const void> closing;
  {
    QApplication app(argc, argv);
    // The language's catalogue is parsed while fontconfig still reads its configuration.
    prepare_identity_and_language(opening->switches());
    // And the desktop is asked for its look: the first window finds the answer come.
    if (!opening->switches().appearance) tervane_ui::platform::ask_color_scheme_ahead();
    struct Settled {
      ~Settled() { tervane_ui::platform::settle_color_scheme_question(); }
    } settled;
    // The typefaces are registered once fontconfig is ready, beside the window's widgets, which
    // measure no text until the bar's first; that text waits for them. They lie as files in the
    // program's fonts folder too, which fontconfig reads from its cache.
    std::future<void> typefaces;
    if (first_font_registration()) {
      typefaces = tervane_ui::assets::register_fonts_beside(
          [&fontconfig] {
            if (fontconfig.valid()) fontconfig.wait();
          },
          std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "fonts");
    }
    {
      auto program = Program::open(app, *opening);
      if (!program) {
        // The reason is in the log; the player is told too, before the program goes.
        if (const auto& refused = opening->refusal()) refusal::show(*refused);
        return program.error();
      }
      service = (*program)->started().backend.service();
      if (shown) shown(**program);
      app.exec();
    }
    // Map render threads end once their views are gone; a frame in progress is waited for here.
    tervane_ui::world_explorer::worker::join_render_threads();
    // So do the schematic preview threads; a picture in progress is finished first.
    tervane_ui::model_view::worker::join_preview_workers();
    // And the studio's thumbnail thread, once its last picture is drawn.
    tervane_ui::schematic_studio::thumbnails::join_thumbnail_thread();
    // And the thread pool's work: icons drawn ahead draw with Qt's painter, and end before the
    // application's font and platform state do.
    QThreadPool::globalInstance()->waitForDone();
    // The application goes next, and with it its timers and posted calls still holding the
    // service; the service itself is closed beside the wait below, not on this thread.
    closing = service.lock();
  }
  // Closing waits for the core's jobs in flight (a search, a download); a thread does it, so
  // that the wait below bounds it as it bounds work that still holds the service.
  std::promise<void> let_go;
  auto closed = let_go.get_future();
  std::thread([held = std::move(closing), done = std::move(let_go)]() mutable {
    held.reset();
    done.set_value();
  }).detach();
  // Work that still holds the service (an install, a game being watched) runs on threads the
  // program's statics would be torn down under. A moment lets short work (a save just asked for)
  // end; what runs on after it is cut short here, and the next start's recovery settles it.
  const auto until = std::chrono::steady_clock::now() + (relaunch::requested() ? relaunch_patience : quit_patience);
  const bool let_go_in_time =
      closed.wait_until(until) == std::future_status::ready &&
      relaunch::released_within(
          service, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
  if (!let_go_in_time) {
    relaunch::give_up_requested();
    logging::logger(target)->info("quitting with work still running; the next start settles what it left");
    std::_Exit(0);
  }
  // The new version starts only once the service has let go of the data folder.
  relaunch::start_requested(service, std::chrono::milliseconds(0));
  return 0;
}

}  // namespace tervane_app::startup
