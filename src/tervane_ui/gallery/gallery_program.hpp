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
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tervane_ui/assets/fonts.hpp"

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

}  // namespace tervane_ui::gallery
