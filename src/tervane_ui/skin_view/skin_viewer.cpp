/*
 * Keeps one frame in step with the look, camera, size and elytra setting. Input and look changes
 * end in notify(), which asks for the frame now wanted and then emits changed(). request()
 * compares that frame with the last one started and either draws it or leaves it pending;
 * frame_done(), back on the UI thread, stores the picture and starts the pending draw. The
 * generation number tells frames of the present look from those of earlier ones.
 */
#include "tervane_ui/skin_view/skin_viewer.hpp"

#include <QPointer>
#include <cmath>
#include <utility>

#include "tervane_runtime/worker_pool.hpp"
#include "tervane_ui/runtime/task.hpp"
#include "tervane_ui/skin_view/frame_picture.hpp"

namespace tervane_ui::skin_view {

namespace player = tervane_skin_render::player;

SkinViewer::SkinViewer(Background background, Render render, QObject* parent)
    : QObject(parent), background_(std::move(background)), render_(render ? std::move(render) : Render(player::render)) {}

void SkinViewer::set_look(std::expected<Look, live::AccountFailure> look) {
  if (look) {
    stale_.reset();
    next_generation();
    // The stage reads the look until the new look's first frame arrives.
    picture_.reset();
    state_ = Ready{std::move(*look)};
  } else if (std::holds_alternative<Ready>(state_)) {
    // A failed reload leaves the look, its picture and the generation as they are.
    stale_ = std::move(look.error());
  } else {
    state_ = std::move(look.error());
  }
  notify();
}

void SkinViewer::try_on(std::optional<Trial> trial) {
  if (!trial) {
    trial_.reset();
  } else if (const auto* keep = std::get_if<KeepCape>(&*trial)) {
    const auto* ready = std::get_if<Ready>(&state_);
    // The cape is taken over now; a look loaded later does not change the trial.
    trial_ = Look{.skin = keep->skin, .cape = ready != nullptr ? ready->look.cape : nullptr, .model = keep->model};
  } else {
    const auto& with = std::get<WithCape>(*trial);
    trial_ = Look{.skin = with.skin, .cape = with.cape, .model = with.model};
  }
  next_generation();
  notify();
}

void SkinViewer::next_generation() {
  // drawing_ stays as it is: a draw under way still runs, and frame_done clears the flag when its
  // frame comes back.
  ++generation_;
  drawn_.reset();
  pending_.reset();
  retried_.reset();
}

const Look* SkinViewer::shown() const {
  if (trial_) return &*trial_;
  if (const auto* ready = std::get_if<Ready>(&state_)) return &ready->look;
  return nullptr;
}

void SkinViewer::stage_resized(double width, double height, double scale) {
  stage_width_ = width;
  stage_height_ = height;
  scale_ = scale;
  request();
}

void SkinViewer::request() {
  if (stage_width_ < 1 || stage_height_ < 1) return;
  if (!trial_ && !std::holds_alternative<Ready>(state_)) return;
  const FrameRequest wanted{
      .generation = generation_,
      .yaw = camera_.yaw,
      .pitch = camera_.pitch,
      .zoom = camera_.zoom,
      .width = static_cast<std::uint32_t>(std::lround(stage_width_ * scale_)),
      .height = static_cast<std::uint32_t>(std::lround(stage_height_ * scale_)),
      .elytra = elytra_,
  };
  // Every notify() comes through here, so an unchanged frame must end here; otherwise each
  // finished frame would start the next.
  if (drawn_ && *drawn_ == wanted) return;
  if (drawing_) {
    pending_ = wanted;
  } else {
    draw(wanted);
  }
}

// Does not test drawing_ itself: request() and frame_done() call it only when no draw is running.
void SkinViewer::draw(const FrameRequest& request) {
  const Look* look = shown();
  if (look == nullptr) return;
  drawn_ = request;
  drawing_ = true;
  QPointer<SkinViewer> self(this);
  // The work gets copies of the renderer and the shared textures, so replacing the look meanwhile
  // cannot free what it reads. The viewer is not touched until the callback on the UI thread.
  background_([self, request, render = render_, skin = look->skin, cape = look->cape, slim = look->model == SkinModel::Slim] {
    const player::Figure figure{
        .skin = skin.get(), .cape = cape.get(), .slim = slim, .elytra = request.elytra, .layers = true};
    auto frame = std::make_shared<player::Frame>(
        render(figure, Camera{.yaw = request.yaw, .pitch = request.pitch, .zoom = request.zoom}, request.width,
               request.height));
    runtime::post_to_ui([self, request, frame] {
      if (self) self->frame_done(request, std::move(*frame));
    });
  });
}

void SkinViewer::frame_done(const FrameRequest& request, player::Frame frame) {
  drawing_ = false;
  if (request.generation == generation_ && request.elytra == elytra_) {
    if (auto made = frame_picture(frame)) {
      picture_ = std::move(*made);
      retried_.reset();
    } else if (retried_ != request) {
      // Forgetting what was drawn makes the stage ask for this frame again; once, so a renderer
      // that keeps failing does not spin.
      retried_ = request;
      if (drawn_ == request) drawn_.reset();
    }
  }
  if (pending_) {
    const FrameRequest next = *pending_;
    pending_.reset();
    if (next != drawn_) draw(next);
  }
  notify();
}

void SkinViewer::set_camera(Camera camera) {
  camera_ = camera;
  notify();
}

void SkinViewer::press(QPointF at, bool double_click) {
  dragging_ = true;
  last_pointer_ = at;
  if (double_click) camera_ = initial_camera;
  notify();
}

void SkinViewer::move(QPointF at, bool left_down) {
  if (!left_down) {
    dragging_ = false;
    notify();
    return;
  }
  const QPointF delta = at - last_pointer_;
  last_pointer_ = at;
  // A first move without a press before it only stores the position, since last_pointer_ may be
  // from an earlier drag.
  const bool turning = dragging_;
  dragging_ = true;
  if (turning) camera_ = dragged(camera_, static_cast<float>(delta.x()), static_cast<float>(delta.y()));
  notify();
}

void SkinViewer::release() {
  dragging_ = false;
  notify();
}

void SkinViewer::scroll(float pixels) { set_camera(zoomed(camera_, scroll_amount(pixels))); }

bool SkinViewer::key(std::string_view name) {
  auto moved = after_key(camera_, name);
  if (!moved) return false;
  set_camera(*moved);
  return true;
}

void SkinViewer::toggle_elytra(bool drawn_with) {
  // The click sets a value rather than flipping the present one, so a second click on the same
  // drawn key changes nothing.
  elytra_ = !drawn_with;
  notify();
}

void SkinViewer::notify() {
  // The request comes first, so listeners already see the draw it started.
  request();
  emit changed();
}

Background on_pool(std::shared_ptr<tervane_runtime::WorkerPool> pool) {
  return [pool = std::move(pool)](std::function<void()> work) {
    // A pool that refuses the job (shut down) leaves the frame undrawn; the program is ending.
    static_cast<void>(pool->spawn(std::move(work)));
  };
}

}  // namespace tervane_ui::skin_view
