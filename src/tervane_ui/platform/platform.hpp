// Platform glue: the saved appearance, look, theme catalogue, motion and wallpaper choices
// reach the look values and the windows; the system's open and save panels; pictures on the
// clipboard; revealing a file in the desktop's file manager.
//
//   Glue glue(context);                                  // the application's one
//   glue.apply_appearance(Appearance::Dark);             // stores, then re-tunes the look
//   glue.apply_motion(MotionPreference::System);         // the system's wish, as first seen
//   pick_path(panels(), {.folders = false, .prompt = "Pick"}, [](std::optional<path> p) { ... });
//
// UI thread only. The desktop's appearance and reduced-motion setting come through
// `SystemSettings`; Qt 6.4 has no colour-scheme or reduced-motion query, so the default reads
// the appearance from the platform palette and asks GNOME's interface settings for animations.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_core/settings/preferences.hpp"
#include "tervane_ui/theme/look.hpp"

namespace tervane_ui::platform {

using tervane_core::settings::Appearance;  // AppearanceChoice: follow the system, light, dark
using tervane_core::settings::MotionPreference;
using theme::spec::Tone;

class SystemSettings {
 public:
  virtual ~SystemSettings() = default;
  virtual Tone appearance() const = 0;
  virtual bool reduced_motion() const = 0;
  // The reduced-motion wish without waiting for it: `answer` runs once on the UI thread, at
  // once here, later where the question takes a while.
  virtual void ask_reduced_motion(std::function<void(bool)> answer) const { answer(reduced_motion()); }
};

// The desktop's settings: the appearance from the desktop portal's colour scheme (D-Bus),
// else from the platform palette. The reduced-motion wish comes from a separate program, so
// the window is not held up by it: `ask_reduced_motion` answers when that program ends.
class DesktopSettings final : public SystemSettings {
 public:
  Tone appearance() const override;
  bool reduced_motion() const override;
  void ask_reduced_motion(std::function<void(bool)> answer) const override;
};

// Whether animated parts should stand still (the framework's reduced-motion flag).
bool motion_reduced();

// The review switch TERVANE_REVIEW_APPEARANCE as read once at start-up: "dark" or "light"
// (exactly) force that mode; any other value, or none, forces nothing.
std::optional<Tone> review_appearance_of(std::optional<std::string_view> value);
void set_review_appearance(std::optional<Tone> forced);
std::optional<Tone> review_appearance();

// The light or dark mode a window shows: the review switch first, then a forced choice, then
// the system.
Tone mode_for(std::optional<Appearance> choice, const SystemSettings& system);

class Glue {
 public:
  explicit Glue(theme::look::Context& context, const SystemSettings* system = nullptr);
  // Its hooks and the system's late answers refer to this glue.
  Glue(const Glue&) = delete;
  Glue& operator=(const Glue&) = delete;

  // The appearance synchronisation run after appearance, look and catalogue changes (the
  // default sets the mode, tunes the tokens and applies the Qt theme); and the redraw of every
  // window run after a wallpaper change. Both replaceable for the shell and for tests.
  std::function<void()> sync;
  std::function<void()> redraw;
  // How a question to the desktop that starts a program of its own is put off (unset: asked at
  // once). The program holds it until the window's first frame, which would otherwise share the
  // processors with that program.
  std::function<void(std::function<void()>)> defer_question;

  void apply_appearance(Appearance choice);
  void apply_look(tervane_core::settings::LookPreferences look);
  void apply_catalog(theme::look::Catalog catalog);
  void apply_motion(MotionPreference choice);
  // Redraws only when the value changes.
  void apply_wallpaper(std::optional<std::filesystem::path> picture, bool bare, bool picture_missing);

  std::optional<Appearance> appearance() const { return appearance_; }
  const SystemSettings& system() const { return system_; }
  theme::look::Context& context() const { return context_; }
  // What the system asked for when `apply_motion` first ran (none until it has answered);
  // never updated afterwards.
  std::optional<bool> system_motion() const { return system_motion_; }

 private:
  void default_sync();
  // Sets the framework's flag from the last choice and the system's wish (animated until the
  // system has answered).
  void settle_motion();

  theme::look::Context& context_;
  const SystemSettings& system_;
  std::optional<Appearance> appearance_;
  std::optional<bool> system_motion_;
  MotionPreference motion_choice_ = MotionPreference::System;
  bool asking_motion_ = false;
  // The system's late answer reaches this glue only while it lives.
  std::shared_ptr<Glue*> self_ = std::make_shared<Glue*>(this);
};

// "PNG", or "JPEG" for bytes that start FF D8.
std::string_view image_format(std::span<const std::byte> bytes);
// Puts the picture on the clipboard as an image. False for bytes that do not read as a picture
// of their format; the clipboard then keeps what it held.
bool copy_image(std::span<const std::byte> bytes);

struct OpenOptions {
  bool folders = false;
  bool several = false;
  std::string prompt;
  std::filesystem::path start;
};

// The system's file panels, behind an interface so tests answer for the user. A cancelled
// panel answers an empty list or nothing.
class FilePanels {
 public:
  virtual ~FilePanels() = default;
  virtual void open(const OpenOptions& options, std::function<void(std::vector<std::filesystem::path>)> done) = 0;
  virtual void save(const std::filesystem::path& folder, const std::string& name,
                    std::function<void(std::optional<std::filesystem::path>)> done) = 0;
};

// QFileDialog's panels, shown without blocking the UI thread.
class QtFilePanels final : public FilePanels {
 public:
  void open(const OpenOptions& options, std::function<void(std::vector<std::filesystem::path>)> done) override;
  void save(const std::filesystem::path& folder, const std::string& name,
            std::function<void(std::optional<std::filesystem::path>)> done) override;
};

// The program's panels.
FilePanels& panels();

// Where save panels open: HOME, else USERPROFILE (an empty one counts as unset), else `fallback`
// (the launcher's data folder), read from the process's environment or from `environment`.
std::filesystem::path save_panel_folder(const std::filesystem::path& fallback);
std::filesystem::path save_panel_folder(const std::function<std::optional<std::string>(const char*)>& environment,
                                        const std::filesystem::path& fallback);
// The first chosen path, or nothing.
void pick_path(FilePanels& panels, const OpenOptions& options,
               std::function<void(std::optional<std::filesystem::path>)> done);
void pick_save_path(FilePanels& panels, const std::filesystem::path& folder, const std::string& name,
                    std::function<void(std::optional<std::filesystem::path>)> done);

// The label id of the action that shows a file in the system's file browser.
std::string_view reveal_label_id();
// Opens the file's folder in the desktop's file manager.
void reveal(const std::filesystem::path& file);

}  // namespace tervane_ui::platform
