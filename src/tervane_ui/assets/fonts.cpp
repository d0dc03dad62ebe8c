#include "tervane_ui/assets/fonts.hpp"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <expected>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tervane_runtime/shared_library.hpp"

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

// True when `folder` holds every face as a file of the very bytes built in: a folder left by
// another version, or a damaged file, would set text in other shapes than the program's own.
bool folder_holds(const std::filesystem::path& folder, std::span<const Face> faces) {
  std::vector<char> read;
  for (const Face& face : faces) {
    std::ifstream file(folder / face.file, std::ios::binary | std::ios::ate);
    if (!file || static_cast<std::size_t>(file.tellg()) != face.bytes.size()) return false;
    read.resize(face.bytes.size());
    file.seekg(0);
    if (!file.read(read.data(), static_cast<std::streamsize>(read.size())) ||
        std::memcmp(read.data(), face.bytes.data(), read.size()) != 0) {
      return false;
    }
  }
  return true;
}

// The part of fontconfig the program calls itself, loaded on first use (the UI library loads it
// anyway where it sets text with it). Its application set: what fontconfig learns of a folder's
// faces it keeps in its cache, so the next start reads it back instead of taking every face apart
// again, as registering the built-in bytes does each time. Qt lists the set with the system's faces.
struct Fontconfig {
  struct FontSet {
    int nfont;
    int sfont;
    void** fonts;
  };
  static constexpr int application_set = 1;  // FcSetApplication
  int (*FcInit)() = nullptr;
  int (*FcConfigAppFontAddDir)(void*, const unsigned char*) = nullptr;
  void (*FcConfigAppFontClear)(void*) = nullptr;
  FontSet* (*FcConfigGetFonts)(void*, int) = nullptr;
};

const std::expected<Fontconfig, std::string>& fontconfig() {
  static const auto library = tervane_runtime::load_library<Fontconfig>(
      "fontconfig", "libfontconfig.so.1", [](auto& resolve, Fontconfig& table) {
        resolve("FcInit", table.FcInit);
        resolve("FcConfigAppFontAddDir", table.FcConfigAppFontAddDir);
        resolve("FcConfigAppFontClear", table.FcConfigAppFontClear);
        resolve("FcConfigGetFonts", table.FcConfigGetFonts);
      });
  return library;
}

// Adds the folder's faces to fontconfig's application set, before Qt lists the fonts; true when
// every face is in it. Otherwise the set is left empty.
bool add_folder(const std::filesystem::path& folder, std::size_t faces) {
  const auto& library = fontconfig();
  if (!library) return false;
  const std::string path = folder.string();
  if (library->FcConfigAppFontAddDir(nullptr, reinterpret_cast<const unsigned char*>(path.c_str())) != 0) {
    const Fontconfig::FontSet* set = library->FcConfigGetFonts(nullptr, Fontconfig::application_set);
    if (set != nullptr && static_cast<std::size_t>(set->nfont) == faces) return true;
  }
  library->FcConfigAppFontClear(nullptr);
  return false;
}

std::optional<PixelFace> register_pixel_faces() {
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

}  // namespace

void read_font_configuration() {
  if (const auto& library = fontconfig()) (void)library->FcInit();
}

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
  return register_pixel_faces();
}

std::future<void> register_fonts_beside(std::function<void()> ready, std::filesystem::path folder) {
  registering.store(true, std::memory_order_release);
  auto work = [ready = std::move(ready), folder = std::move(folder)] {
    struct Ended {
      ~Ended() { registration_ended(); }
    } ended;
    // Read while fontconfig still reads its configuration.
    const std::vector<Face> ui = ui_faces();
    const bool from_folder = !folder.empty() && folder_holds(folder, ui);
    std::error_code absent;
    if (!from_folder && !folder.empty() && std::filesystem::exists(folder, absent)) {
      spdlog::warn("the typefaces in {} differ from the program's own; it registers its built-in ones",
                   folder.string());
    }
    if (ready) ready();
    if (from_folder && add_folder(folder, ui.size())) {
      (void)register_pixel_faces();
    } else {
      (void)register_fonts();
    }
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
