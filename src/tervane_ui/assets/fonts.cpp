#include "tervane_ui/assets/fonts.hpp"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace tervane_ui::assets {
namespace {

// Raised while faces are registered beside; lowered under the lock once they are in.
std::atomic<bool> registering{false};
std::mutex registration_lock;
std::condition_variable registered;

void registration_ended() {
  {
    std::lock_guard held(registration_lock);
    registering.store(false, std::memory_order_release);
  }
  registered.notify_all();
}

}  // namespace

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

std::future<void> register_fonts_beside(std::function<void()> ready) {
  registering.store(true, std::memory_order_release);
  auto work = [ready = std::move(ready)] {
    struct Ended {
      ~Ended() { registration_ended(); }
    } ended;
    if (ready) ready();
    (void)register_fonts();
  };
  try {
    return std::async(std::launch::async, [work] {
      work();
      (void)QFontDatabase::families();
    });
  } catch (const std::system_error&) {
    // No thread to be had: they are registered here and now.
    work();
    return {};
  }
}

void await_fonts() {
  if (!registering.load(std::memory_order_acquire)) return;
  std::unique_lock held(registration_lock);
  registered.wait(held, [] { return !registering.load(std::memory_order_relaxed); });
}

}  // namespace tervane_ui::assets
