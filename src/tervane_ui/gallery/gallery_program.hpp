#pragma once
// What every gallery program shares: starting offscreen on an output folder with the built-in
// fonts, and writing a picture while naming it. Included only by the gallery programs.
//
//   int main(int argc, char** argv) {
//     return gallery::run(argc, argv, [](const std::filesystem::path& out, QApplication& app) {
//       render(theme::spec::Tone::Light, out, app);
//     });
//   }

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tervane_ui/assets/fonts.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"

namespace tervane_ui::gallery {

// Writes the picture and prints its path, or says on stderr that it could not.
inline bool save_picture(const QPixmap& picture, const std::filesystem::path& file) {
  if (!picture.save(QString::fromStdString(file.string()))) {
    std::fprintf(stderr, "could not write %s\n", file.string().c_str());
    return false;
  }
  std::printf("%s\n", file.string().c_str());
  return true;
}

// A window painted in the page colour of the current look, which the drawn parts stand on.
class Ground : public QWidget {
 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter p(this);
    kit::Body b = kit::body();
    p.fillRect(rect(), kit::qcolor(theme::spec::over(b.page, kit::Body::of(b.tone).page)));
  }
};

// Puts the tone's look on the application and the kit; `leave_tone` takes it off the kit again.
inline void use_tone(theme::spec::Tone tone, QApplication& app) {
  static theme::look::Context context;
  context = theme::look::Context();
  context.installed_families = theme::installed_families;
  context.component.mode = tone == theme::spec::Tone::Dark ? theme::tokens::Mode::Dark : theme::tokens::Mode::Light;
  theme::tokens::tune(context);
  theme::apply(context.component, app);
  kit::use_context(&context);
}
inline void leave_tone() { kit::use_context(nullptr); }

// "<name>-light.png" or "<name>-dark.png" in the folder.
inline std::filesystem::path tone_file(const std::filesystem::path& out, const std::string& name,
                                       theme::spec::Tone tone) {
  return out / (name + (tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png"));
}

// Checks the arguments, makes the folder, starts the application offscreen (unless a platform is
// chosen) with the built-in fonts, then draws. Gives main's exit code.
template <class Draw>
int run(int argc, char** argv, Draw draw) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  assets::register_fonts();
  draw(out, app);
  return 0;
}

// The same for a gallery drawn in English, in the light tone and then the dark.
template <class Render>
int run_in_both_tones(int argc, char** argv, Render render) {
  return run(argc, argv, [&](const std::filesystem::path& out, QApplication& app) {
    i18n::apply_language(i18n::Language::English, {});
    for (const auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) render(tone, out, app);
  });
}

}  // namespace tervane_ui::gallery
