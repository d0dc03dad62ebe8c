// The PNG export: a picture of the open schematic at a chosen size, background and camera angle.
// The commit queues one render job on the 3D viewer's preview worker with a one-shot reply and
// returns; the reply is awaited without blocking the UI thread, encoded off it, and the bytes go
// to the studio with a suggested name. `encode_png` also serves the studio's thumbnails.
//
//   auto png = png_export::encode_png(std::move(frame));     // blue-green-red-alpha in, PNG out
//   png_export::show(window, std::move(setup));               // the dialog, titled "studio-png-title"
//
// UI thread only, except `encode_png`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tervane_ui/model_view/worker.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/dialogs/form.hpp"

namespace tervane_ui::schematic_studio::png_export {

using model_view::worker::Frame;
using model_view::worker::SceneError;
using model_view::worker::View;

inline constexpr std::uint32_t max_side = 4096;
inline constexpr std::uint8_t current_view = 255;
inline constexpr std::string_view frame_mismatch = "frame size does not match its pixels";

// What the export needs of the viewer's preview worker. The studio's viewer hands it out
// (`Viewer::render_source`) once its worker runs.
class RenderSource {
 public:
  virtual ~RenderSource() = default;
  virtual View present_view() const = 0;
  // False while no preview worker runs.
  virtual bool has_worker() const = 0;
  // Behind the jobs already queued; the viewer's own view and size stay as they are. A stopped
  // worker drops the job, which closes its reply.
  virtual void queue(model_view::worker::job::Render job) = 0;
};

// A side typed by the user: trimmed, one leading "+", decimal digits only, 1 to 4096.
std::optional<std::uint32_t> side(std::string_view text);

// Reorders the pixels in place and encodes them (fast deflate, a filter per row); pixels beyond
// width x height x 4 are ignored, fewer fail with `frame_mismatch`.
std::expected<std::vector<std::uint8_t>, std::string> encode_png(Frame frame);
// A drawing failure's words for technical details (the thumbnails use them too).
std::string scene_text(const tervane_schematic_render::scene::SceneError& error);

// "{stem}.png" from the last part of the path, ".litematic" (any case) dropped.
std::string suggested_name(std::string_view file);

// The camera of an export at `angle` (0..5 a preset, 255 the present view) with the background
// (0 the present view's, 1 transparent).
View export_view(const View& present, std::uint8_t angle, std::uint8_t background);

// The labels of the angle select, in order, and the angle each stands for.
inline constexpr std::array<std::string_view, 7> angle_labels = {
    "studio-png-angle-current", "model-angle-north", "model-angle-east",     "model-angle-south",
    "model-angle-west",         "model-angle-top",   "model-angle-isometric"};
std::uint8_t angle_at(std::size_t position);

class ExportDialog final : public dialogs::form::DialogForm {
 public:
  explicit ExportDialog(ExportSetup setup);

  std::shared_ptr<Submission> submission() const override { return submission_; }
  bool ready() const override { return size().has_value(); }
  std::string commit_label() const override;
  void commit(QWidget* window) override;
  QWidget* make_view(QWidget* window) override;

  std::optional<std::pair<std::uint32_t, std::uint32_t>> size() const;
  const std::string& width_text() const { return width_; }
  const std::string& height_text() const { return height_; }
  void set_width(std::string text);
  void set_height(std::string text);
  std::uint8_t background() const { return background_; }
  void choose_background(std::size_t segment);
  std::uint8_t angle() const { return angle_; }
  // A confirmed label of the select; a text that is not among them changes nothing.
  void confirm_angle(std::string_view label);

 private:
  ExportSetup setup_;
  std::shared_ptr<Submission> submission_ = std::make_shared<Submission>();
  std::string width_ = "1920";
  std::string height_ = "1080";
  std::uint8_t background_ = 0;
  std::uint8_t angle_ = current_view;
};

// Makes the dialog and shows it titled "studio-png-title".
std::weak_ptr<void> show(QWidget* window, ExportSetup setup);

}  // namespace tervane_ui::schematic_studio::png_export
