#include "tervane_ui/assets/fonts.hpp"

#include <QByteArray>
#include <QFontDatabase>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace tervane_ui::assets {

std::optional<std::string> register_faces(std::span<const Face> faces) {
  if (faces.empty()) return "no typeface files are built in";
  for (const Face& face : faces) {
    // The bytes live as long as the program, so Qt may keep referring to them.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(face.bytes.data()),
                                              static_cast<qsizetype>(face.bytes.size()));
    if (QFontDatabase::addApplicationFontFromData(data) < 0) {
      return fmt::format("the font database refused {} {}", face.family, face.style);
    }
  }
  return std::nullopt;
}

std::optional<PixelFace> register_fonts() {
  std::vector<Face> ui = ui_faces();
  if (auto error = register_faces(ui)) spdlog::error("could not register its typefaces: {}", *error);
  std::vector<Face> pixel = pixel_faces();
  // Builds without the pixel face are expected (its licence keeps it out): the scenes fall back
  // to the UI face, so only a refused face is an error.
  if (pixel.empty()) {
    spdlog::info("the pixel face is not built in; scenes use the UI face");
    return std::nullopt;
  }
  if (auto error = register_faces(pixel)) {
    spdlog::error("could not register its pixel face: {}", *error);
    return std::nullopt;
  }
  return PixelFace{};
}

}  // namespace tervane_ui::assets
