// Registers the embedded typefaces with Qt's font database at start-up, before the first
// window opens (needs the QGuiApplication). Failures are logged; text then falls back to the
// system's families.
//
//   std::optional<PixelFace> pixel = register_fonts();   // kept by the application
//
// Or beside the window's first widgets, which measure no text: the kit's fonts and the font lists
// wait for the faces, so the first text is set in them. (A QFont made elsewhere, as the
// application's, is only resolved once text is measured with it.)
//
//   auto registering = register_fonts_beside([&] { fontconfig.wait(); }, program_folder / "fonts");
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <span>
#include <string>

#include "tervane_ui/assets/assets.hpp"

namespace tervane_ui::assets {

// Present when the pixel face ("Monocraft") was registered.
struct PixelFace {};

// Registers the UI faces, then the pixel faces; answers PixelFace when the second step worked.
std::optional<PixelFace> register_fonts();

// Registers the UI and pixel faces on a thread of their own once `ready` has returned, then lists
// the system's faces there, which the first text's fallback looks through. The future ends with
// the thread, and is kept while the application lives; once per application, as `register_fonts`.
// Where `folder` holds the UI faces as files of the bytes built in, fontconfig reads them from
// there, from its cache after the first start; otherwise the built-in bytes are registered.
std::future<void> register_fonts_beside(std::function<void()> ready, std::filesystem::path folder = {});

// Reads fontconfig's configuration and caches now, which its first use would otherwise wait for
// (a thread's work at start-up). Nothing happens where fontconfig is not to be had.
void read_font_configuration();

// Returns once faces being registered beside are in the font database; at once otherwise. Fonts
// resolved before that would fall back to the system's families and stay cached so.
void await_fonts();

// One registration request: every face or an error naming the first that failed (exposed for
// tests).
std::optional<std::string> register_faces(std::span<const Face> faces);

}  // namespace tervane_ui::assets
