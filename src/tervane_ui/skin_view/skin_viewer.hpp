// The 3D preview's state: the account's look as loaded, a look tried on over it, the camera,
// and the frames drawn for them. Frames are drawn off the UI thread by the software player
// renderer at the stage's device-pixel size; one draw runs at a time, requests made meanwhile
// collapse into one pending request (the newest), and a frame drawn for an outdated look (or
// another elytra setting) is thrown away. A frame for an older camera or size is still shown:
// the next one follows at once.
//
//   SkinViewer viewer(background);            // where draws run (the worker pool in the program)
//   viewer.stage_resized(440, 320, dpr);      // the stage's bounds: frames are drawn for them
//   viewer.set_look(Look::from_core(look));   // or a failure (message, technical)
//   viewer.key("left");                       // turns; the next frame is requested
//
// The widget (`SkinView`) only shows this state and forwards input. UI thread only, except the
// renderer call.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "tervane_ui/live/accounts.hpp"
#include "tervane_ui/skin_view/camera.hpp"
#include "tervane_ui/skin_view/look.hpp"

namespace tervane_runtime {
class WorkerPool;
}

namespace tervane_ui::skin_view {

// Runs work off the UI thread.
using Background = std::function<void(std::function<void()>)>;
// The player renderer (`tervane_skin_render::player::render` in the program).
using Render = std::function<tervane_skin_render::player::Frame(const tervane_skin_render::player::Figure&, Camera,
                                                                std::uint32_t, std::uint32_t)>;

struct FrameRequest {
  std::uint64_t generation = 0;
  float yaw = 0;
  float pitch = 0;
  float zoom = 1;
  std::uint32_t width = 0;  // device pixels
  std::uint32_t height = 0;
  bool elytra = false;
  bool operator==(const FrameRequest&) const = default;
};

struct Loading {
  bool operator==(const Loading&) const = default;
};
struct Ready {
  Look look;
};
using State = std::variant<Loading, Ready, live::AccountFailure>;

// Try this skin on and keep the cape of the loaded look.
struct KeepCape {
  Texture skin;
  SkinModel model = SkinModel::Wide;
};
// Try this skin on with exactly this cape (none: no cape).
struct WithCape {
  Texture skin;
  Texture cape;
  SkinModel model = SkinModel::Wide;
};
using Trial = std::variant<KeepCape, WithCape>;

class SkinViewer final : public QObject {
  Q_OBJECT

 public:
  explicit SkinViewer(Background background, Render render = {}, QObject* parent = nullptr);

  // A new look (the stale notice goes, the stage waits for its first frame), or a failure: kept
  // as the stale notice under a look already shown, else the state.
  void set_look(std::expected<Look, live::AccountFailure> look);
  // Puts a trial look on (the shown picture stays until its frame arrives), or ends the trial.
  void try_on(std::optional<Trial> trial);

  // The stage's bounds in logical pixels and the window's scale: requests a frame when needed.
  void stage_resized(double width, double height, double scale);
  // Starts drawing `request` for the shown look; nothing without one.
  void draw(const FrameRequest& request);

  // Pointer and keys, as the stage hands them over.
  void press(QPointF at, bool double_click);
  void move(QPointF at, bool left_down);
  void release();
  // A vertical scroll of `pixels` (a line counts `pixels_per_line`).
  void scroll(float pixels);
  // True when the key was handled.
  bool key(std::string_view name);
  // The Elytra key: the opposite of the value it was drawn with.
  void toggle_elytra(bool drawn_with);

  // The trial, else the loaded look, else none.
  const Look* shown() const;
  const State& state() const { return state_; }
  const std::optional<live::AccountFailure>& stale() const { return stale_; }
  bool trying() const { return trial_.has_value(); }
  const std::optional<QImage>& picture() const { return picture_; }
  Camera camera() const { return camera_; }
  bool elytra() const { return elytra_; }
  bool drawing() const { return drawing_; }
  const std::optional<FrameRequest>& drawn() const { return drawn_; }
  const std::optional<FrameRequest>& pending() const { return pending_; }
  std::uint64_t generation() const { return generation_; }

 signals:
  void changed();

 private:
  void frame_done(const FrameRequest& request, tervane_skin_render::player::Frame frame);
  // A look or trial change: frames under way are for the old one.
  void next_generation();
  // The stage's request for the stored bounds, drawn now or kept pending.
  void request();
  void set_camera(Camera camera);
  void notify();

  Background background_;
  Render render_;
  State state_ = Loading{};
  std::optional<live::AccountFailure> stale_;
  std::optional<Look> trial_;
  std::optional<FrameRequest> drawn_;
  std::optional<FrameRequest> pending_;
  bool drawing_ = false;
  std::uint64_t generation_ = 0;
  std::optional<QImage> picture_;
  bool dragging_ = false;
  QPointF last_pointer_;
  Camera camera_ = initial_camera;
  bool elytra_ = false;
  double stage_width_ = 0;
  double stage_height_ = 0;
  double scale_ = 1;
  // A frame that came back too short is drawn once more for the same request.
  std::optional<FrameRequest> retried_;
};

// Draws on the worker pool.
Background on_pool(std::shared_ptr<tervane_runtime::WorkerPool> pool);

}  // namespace tervane_ui::skin_view
