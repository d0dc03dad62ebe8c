/*
 * Carries the user's saved choices into the shared look context and a process-wide reduced-motion
 * flag, and wraps the Qt calls for file dialogs, the clipboard and the file manager. A `Glue`
 * stores each choice first and then runs a step that reads it back: `sync` for appearance, look
 * and catalogue, `redraw` for the wallpaper, `settle_motion` for motion. The system's motion wish
 * may arrive long after it was asked for, so its callbacks hold only a weak pointer to the glue.
 * The flag, the forced appearance, the desktop settings and the panels are function-local statics,
 * shared by every glue in the process.
 */
#include "tervane_ui/platform/platform.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <utility>

#include "tervane_ui/platform/portal.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::platform {
namespace {

// One flag for the whole process: with several glues alive, the one that settled last decides what
// `motion_reduced` returns.
bool& reduced_flag() {
  static bool reduced = false;
  return reduced;
}

std::optional<Tone>& review_forced() {
  static std::optional<Tone> forced;
  return forced;
}

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// `update` only schedules a paint, so several calls within one turn of the event loop cost one
// repaint.
void redraw_all() {
  for (QWidget* w : QApplication::topLevelWidgets()) w->update();
}

}  // namespace

// The portal's answer wins when it has one. Otherwise the palette's window colour decides: a grey
// of 32 out of 255 has a lightness of about 0.13, below 0.5, and counts as dark.
Tone DesktopSettings::appearance() const {
  if (auto portal = portal_color_scheme()) return *portal;
  QPalette palette = QGuiApplication::palette();
  return palette.color(QPalette::Window).lightnessF() < 0.5 ? Tone::Dark : Tone::Light;
}

namespace {

const QStringList& animation_setting() {
  static const QStringList arguments{QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                     QStringLiteral("enable-animations")};
  return arguments;
}

// Bounds the blocking read, the wait for a late answer and the clean-up at quit alike.
constexpr int motion_wait_ms = 500;

}  // namespace

bool DesktopSettings::reduced_motion() const {
  // GNOME and the desktops that follow its interface settings; anything else animates.
  QProcess gsettings;
  gsettings.start(QStringLiteral("gsettings"), animation_setting());
  // A program that is missing, too slow or failing counts as no wish, so animations stay on.
  if (!gsettings.waitForFinished(motion_wait_ms) || gsettings.exitCode() != 0) return false;
  // The setting says whether animations are enabled, so "false" means reduced motion. The output
  // ends in a newline, hence the trim.
  return gsettings.readAllStandardOutput().trimmed() == "false";
}

void DesktopSettings::ask_reduced_motion(std::function<void(bool)> answer) const {
  // Without an application there is no event loop to deliver a later answer, so this case blocks
  // and answers before returning.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    answer(reduced_motion());
    return;
  }
  // Starting the program and waiting for it took longer than building the whole window.
  auto* gsettings = new QProcess(app);
  // Shared by the handlers below, so whichever fires first takes the callback and the others find
  // it empty.
  auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
  auto finish = [gsettings, pending](bool reduce) {
    gsettings->deleteLater();
    if (!*pending) return;
    // Emptied before the call, so nothing the callback sets off can run it a second time.
    auto told = std::exchange(*pending, nullptr);
    told(reduce);
  };
  QObject::connect(
      gsettings, &QProcess::finished, gsettings, [gsettings, finish](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0 && gsettings->readAllStandardOutput().trimmed() == "false");
      });
  // A process that never started emits no `finished`, so that failure is answered here. Other
  // errors are left to `finished` or the timer.
  QObject::connect(gsettings, &QProcess::errorOccurred, gsettings, [finish](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) finish(false);
  });
  // The process is the timer's context: once it is deleted the timer no longer fires. The kill
  // makes `finished` arrive later, when the callback is already gone.
  QTimer::singleShot(motion_wait_ms, gsettings, [gsettings, finish] {
    gsettings->kill();
    finish(false);
  });
  // A quit before the answer ends the question unanswered: left running, Qt would kill it as the
  // application goes and say so on the terminal.
  QObject::connect(app, &QCoreApplication::aboutToQuit, gsettings, [gsettings] {
    // Disconnected first, so that the kill is not taken for an answer while the application shuts
    // down.
    QObject::disconnect(gsettings, nullptr, nullptr, nullptr);
    gsettings->kill();
    gsettings->waitForFinished(motion_wait_ms);
  });
  gsettings->start(QStringLiteral("gsettings"), animation_setting());
}

bool motion_reduced() { return reduced_flag(); }

std::optional<Tone> review_appearance_of(std::optional<std::string_view> value) {
  if (value == "dark") return Tone::Dark;
  if (value == "light") return Tone::Light;
  return std::nullopt;
}

void set_review_appearance(std::optional<Tone> forced) { review_forced() = forced; }

std::optional<Tone> review_appearance() { return review_forced(); }

// `Appearance::System` and an unset choice both fall through to the system's tone.
Tone mode_for(std::optional<Appearance> choice, const SystemSettings& system) {
  if (auto forced = review_appearance()) return *forced;
  if (choice == Appearance::Dark) return Tone::Dark;
  if (choice == Appearance::Light) return Tone::Light;
  return system.appearance();
}

const SystemSettings& desktop() {
  static const DesktopSettings settings;
  return settings;
}

// Keeps references to the context and the system, so both must outlive the glue. Nothing is
// synchronised here; the first `apply_` call does that.
Glue::Glue(theme::look::Context& context, const SystemSettings* system)
    : context_(context), system_(system != nullptr ? *system : desktop()) {
  sync = [this] { default_sync(); };
  redraw = redraw_all;
}

// The mode is written before `tune` is given the context, and the Qt theme is applied from the
// tuned result. Without a QApplication the theme step is skipped. It redraws directly, so a
// replaced `redraw` hook does not see it.
void Glue::default_sync() {
  context_.component.mode =
      mode_for(appearance_, system_) == Tone::Dark ? theme::tokens::Mode::Dark : theme::tokens::Mode::Light;
  theme::tokens::tune(context_);
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(context_.component, *app);
  redraw_all();
}

void Glue::apply_appearance(Appearance choice) {
  appearance_ = choice;
  sync();
}

void Glue::apply_look(tervane_core::settings::LookPreferences look) {
  context_.choice = std::move(look);
  sync();
}

void Glue::apply_catalog(theme::look::Catalog catalog) {
  context_.catalog = std::move(catalog);
  sync();
}

void Glue::apply_motion(MotionPreference choice) {
  // Stored before asking, because a system that answers at once runs `settle_motion` inside this
  // call.
  motion_choice_ = choice;
  // The framework's flag still holds the system's wish only until the first forced choice.
  if (!system_motion_ && !asking_motion_) {
    // Stays set until the answer comes, so further calls, even while the question is put off, do
    // not ask again.
    asking_motion_ = true;
    // The glue is looked up twice, when the question is let go and when the answer arrives, since
    // it may be destroyed before either.
    auto ask = [self = std::weak_ptr<Glue*>(self_)] {
      auto asking = self.lock();
      if (!asking) return;
      (*asking)->system_.ask_reduced_motion([self](bool reduce) {
        auto glue = self.lock();
        if (!glue) return;
        (*glue)->asking_motion_ = false;
        (*glue)->system_motion_ = reduce;
        (*glue)->settle_motion();
      });
    };
    if (defer_question) {
      defer_question(std::move(ask));
    } else {
      ask();
    }
  }
  settle_motion();
}

void Glue::settle_motion() {
  reduced_flag() = motion_choice_ == MotionPreference::Reduce ||
                   (motion_choice_ == MotionPreference::System && system_motion_.value_or(false));
}

void Glue::apply_wallpaper(std::optional<std::filesystem::path> picture, bool bare, bool picture_missing) {
  theme::look::Wallpaper wanted{std::move(picture), bare, picture_missing};
  // While no wallpaper has been stored yet, the first call goes through whatever its values.
  if (context_.wallpaper && *context_.wallpaper == wanted) return;
  context_.wallpaper = std::move(wanted);
  redraw();
}

std::string_view image_format(std::span<const std::byte> bytes) {
  if (bytes.size() >= 2 && bytes[0] == std::byte{0xFF} && bytes[1] == std::byte{0xD8}) return "JPEG";
  return "PNG";
}

bool copy_image(std::span<const std::byte> bytes) {
  // Anything that is not JPEG is tried as PNG, so other formats fail to decode and return false.
  std::string_view format = image_format(bytes);
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                                  std::string(format).c_str());
  // A null image would still replace what the clipboard held.
  if (image.isNull()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setImage(image);
  return true;
}

std::filesystem::path save_panel_folder(const std::filesystem::path& fallback) {
  return save_panel_folder({}, fallback);
}

std::filesystem::path save_panel_folder(const std::function<std::optional<std::string>(const char*)>& environment,
                                        const std::filesystem::path& fallback) {
  // With HOME empty and USERPROFILE set to "/u", the result is "/u".
  for (const char* name : {"HOME", "USERPROFILE"}) {
    std::optional<std::string> value;
    if (environment) {
      value = environment(name);
    } else if (const char* set = std::getenv(name)) {  // NOLINT(concurrency-mt-unsafe): read on the UI thread
      value = set;
    }
    // An empty value would start the panel in the working folder.
    if (value && !value->empty()) return *value;
  }
  return fallback;
}

void QtFilePanels::open(const OpenOptions& options, std::function<void(std::vector<std::filesystem::path>)> done) {
  auto* dialog =
      new QFileDialog(QApplication::activeWindow(), QString::fromStdString(options.prompt), qpath(options.start));
  // The dialog frees itself when closed, and its handlers go with it.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // `folders` takes precedence: with it set, `several` has no effect.
  dialog->setFileMode(options.folders ? QFileDialog::Directory
                                      : (options.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
  if (!options.prompt.empty()) dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(options.prompt));
  auto answered = std::make_shared<bool>(false);
  QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, answered](const QStringList& files) {
    *answered = true;
    std::vector<std::filesystem::path> out;
    for (const QString& f : files) out.emplace_back(f.toStdString());
    done(std::move(out));
  });
  QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, answered] {
    if (!*answered) done({});
  });
  // Returns at once; `done` runs later from the event loop, so what it captures must still be
  // alive then.
  dialog->open();
}

void QtFilePanels::save(const std::filesystem::path& folder, const std::string& name,
                        std::function<void(std::optional<std::filesystem::path>)> done) {
  // The suggested name is joined to the folder, so the dialog opens there with the name filled in.
  auto* dialog = new QFileDialog(QApplication::activeWindow(), QString(), qpath(folder / name));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                   [done](const QString& file) { done(std::filesystem::path(file.toStdString())); });
  QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done(std::nullopt); });
  dialog->open();
}

FilePanels& panels() {
  static QtFilePanels qt;
  return qt;
}

void pick_path(FilePanels& panels, const OpenOptions& options,
               std::function<void(std::optional<std::filesystem::path>)> done) {
  panels.open(options, [done = std::move(done)](std::vector<std::filesystem::path> chosen) {
    if (chosen.empty()) {
      done(std::nullopt);
    } else {
      done(std::move(chosen.front()));
    }
  });
}

void pick_save_path(FilePanels& panels, const std::filesystem::path& folder, const std::string& name,
                    std::function<void(std::optional<std::filesystem::path>)> done) {
  panels.save(folder, name, std::move(done));
}

std::string_view reveal_label_id() {
#if defined(__APPLE__)
  return "common-reveal-macos";
#elif defined(_WIN32)
  return "common-reveal-windows";
#else
  return "common-reveal-linux";
#endif
}

void reveal(const std::filesystem::path& file) {
  std::error_code error;
  // The error code keeps a missing or unreadable path from throwing. It then counts as a file, so
  // "/a/log.txt" opens "/a".
  std::filesystem::path folder = std::filesystem::is_directory(file, error) ? file : file.parent_path();
  QDesktopServices::openUrl(QUrl::fromLocalFile(qpath(folder)));
}

}  // namespace tervane_ui::platform
