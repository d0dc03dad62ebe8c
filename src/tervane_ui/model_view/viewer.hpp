// The 3D schematic preview the user handles: it owns the camera and its two modes (orbit and
// explore), turns input into camera moves and questions for the preview worker, and holds what
// the display draws (the last picture, the load state, the hovered, inspected and crosshair
// blocks, the selection, the slice and their block counts). A plain controller: the tests drive
// it with a fake worker end, a fake pointer capture and hand-driven timers, the viewport widget
// paints it and forwards input.
//
//   Viewer viewer(Viewer::Options{.source = [&](std::uint64_t id) { fetch(id); }, .inline_ = true});
//   viewer.assets(std::move(preview));          // what the source fetched; starts the worker
//   viewer.request(640, 480, 2.0f);             // on every paint
//   viewer.inspect(Cell{1, 2, 3});              // the answer lands later, on the UI thread
//
// Every question has its own reply; its answer comes back as a queued call guarded by a weak
// handle, and only the newest question of a slot (look, hover, inspect, slice, selection,
// select, load) is applied: an answer to a replaced one is dropped. UI thread only.
#pragma once

#include <QObject>
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_pointer/capture.hpp"
#include "tervane_ui/model_view/interaction.hpp"
#include "tervane_ui/model_view/worker.hpp"
#include "tervane_ui/runtime/timers.hpp"

namespace tervane_ui::model_view::viewer {

using worker::BlockCount;
using worker::Cell;
using worker::CellBounds;
using worker::Focus;
using worker::Frame;
using worker::Inspected;
using worker::Picked;
using worker::Rect;
using worker::Rgba;
using worker::SceneError;
using worker::Vec3;
using worker::View;
using tervane_core::worlds::schematic_assets::AssetPlan;
using tervane_core::worlds::schematic_assets::ModelPreview;

inline constexpr std::uint8_t no_axis = tervane_schematic_render::scene::no_axis;
inline constexpr std::chrono::milliseconds tick_interval{16};

// What the viewer says to its preview thread: the real worker, or a test's fake.
class WorkerEnd {
 public:
  virtual ~WorkerEnd() = default;
  virtual void put(const View& view, std::uint32_t width, std::uint32_t height) = 0;
  virtual void queue(worker::Job job) = 0;
  // The load result first, then the pictures; closed when the thread has ended.
  virtual const tervane_runtime::BoundedReceiver<worker::EventResult>& events() const = 0;
};

using StartWorker = std::function<std::expected<std::unique_ptr<WorkerEnd>, std::string>(
    std::vector<std::uint8_t> bytes, tervane_block_assets::BakedPack pack,
    tervane_block_assets::entity::EntityLayers layers)>;

// The "schematic-preview" thread.
StartWorker thread_worker();

// What the viewer asks of the window it is shown in.
class Window {
 public:
  virtual ~Window() = default;
  // None when the window has no native handle to capture the pointer in.
  virtual std::shared_ptr<tervane_pointer::Backend> pointer_backend() = 0;
  virtual float scale() const = 0;
  virtual bool active() const = 0;
  virtual bool shift_held() const = 0;
  // The pointer in the viewer element's coordinates; none when it is not over the window.
  virtual std::optional<std::pair<float, float>> pointer() const = 0;
};

struct State {
  enum class Kind : std::uint8_t { Loading, Ready, Failed };
  Kind kind = Kind::Loading;
  std::string message_id;             // Failed: the catalogue's sentence
  std::optional<std::string> detail;  // Failed: the underlying error's own text

  static State loading() { return {}; }
  static State ready() { return {Kind::Ready, {}, {}}; }
  static State failed(std::string message_id, std::optional<std::string> detail = std::nullopt) {
    return {Kind::Failed, std::move(message_id), std::move(detail)};
  }
  // The kind's sentence and the error's text; `NoGpu` has none.
  static State failed(const SceneError& error);
  bool is_ready() const { return kind == Kind::Ready; }
  // The message as the person reads it, the detail filled in.
  std::string text() const;
  friend bool operator==(const State&, const State&) = default;
};

enum class Mode : std::uint8_t { Orbit, Explore };

// Where to inspect: a point of the last requested picture (in its pixels), or a known cell.
using Probe = std::variant<worker::job::ScreenPoint, Cell>;

// The picture element's place in the widget, in logical pixels.
struct Bounds {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
  bool usable() const { return width >= 1 && height >= 1; }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Request {
  View view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct SentMark {
  Cell cell{};
  Rgba colour{};
  float width = 0;
  friend bool operator==(const SentMark&, const SentMark&) = default;
};

using Box = std::pair<Cell, Cell>;

struct SentSelection {
  std::optional<Box> box;
  Rgba colour{};
  friend bool operator==(const SentSelection&, const SentSelection&) = default;
};

// Field by field, the background too.
bool same_view(const View& a, const View& b);
View default_orbit_view(const View& from);

// Pixel size of a picture element: the scale applied, the longer side held to 4096, never 0.
// None when a side is below one logical pixel.
std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_size(float width, float height, float scale);

// "{ $version } · downloaded bundle"
std::string base_label(const std::string& version);
// The path's last part, bad UTF-8 replaced; the whole path when it has no last part.
std::string file_label(const std::filesystem::path& path);

class Viewer final : public QObject {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    // Starts fetching the preview; the fetch ends with `assets`. Called on the first display and
    // by `retry`.
    std::function<void(std::uint64_t viewer)> source;
    // The studio's change listener; only an embedded viewer has one.
    std::function<void()> on_change;
    bool inline_ = false;
    StartWorker start_worker = thread_worker();
    runtime::Timers* timers = nullptr;  // none: Qt's
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
  };

  explicit Viewer(Options options, QObject* parent = nullptr);
  ~Viewer() override;
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  std::uint64_t id() const { return id_; }
  // The window the viewer is shown in; the viewport sets it.
  void set_window(Window* window) { window_ = window; }

  // Loading.
  // The display's first paint: calls `source` once.
  void start();
  void assets(std::expected<ModelPreview, std::string> preview);
  void retry();

  // Drawing: the picture element's bounds (logical pixels) and size request on every paint.
  void set_bounds(Bounds bounds) { bounds_ = bounds; }
  const Bounds& bounds() const { return bounds_; }
  void request(float width, float height, float scale);
  // The theme's colours, linear; the display writes them on every paint. A changed colour or
  // band width goes to the worker again for a mark or selection it shows.
  void set_style(const Rgba& mark_colour, float mark_width, const Rgba& selection_colour,
                 std::optional<std::array<float, 4>> background);
  using IconsReceiver = tervane_runtime::OneShotReceiver<worker::SceneResult<worker::Icons>>;
  std::optional<IconsReceiver> icons(std::vector<std::string> ids, std::uint32_t size);
  std::optional<IconsReceiver> item_icons(std::vector<std::string> ids, std::uint32_t size);
  // Queues a job behind the worker's own (an export's render); false while no worker runs.
  bool queue(worker::Job job);

  // Host operations.
  void inspect(const Probe& probe);
  // Inspects the cell now when ready, else after the first frame.
  void show_block(const Cell& cell);
  void let_go();
  void set_focus(std::optional<Focus> focus);
  void set_selection(std::optional<Box> box);

  // Camera.
  void select_mode(Mode mode);
  void reset();
  // An orbit view from yaw and pitch (degrees) at zoom 1, explore mode left first.
  void turn_to(float yaw, float pitch);
  void capture(float x, float y);
  void release_capture();
  // The pointer freed and drag, press and held keys forgotten, without a redraw.
  void release_input();
  void tick();
  // The keyboard focus came to the viewer's element or left it; leaving ends a capture.
  void set_focused(bool focused);
  // The window moved, resized or stopped being active: a capture ends.
  void window_changed();

  // Input; true when the viewer handled it.
  bool key_down(const interaction::Key& key);
  bool key_up(const interaction::Key& key);
  void modifiers_changed(const interaction::Modifiers& modifiers);
  bool press(const interaction::Press& press);
  void move(const interaction::Pointer& pointer);
  void release(const interaction::Pointer& pointer, bool inside);
  void leave();
  void wheel(const interaction::Wheel& wheel);

  // Slicing.
  void choose_slice(std::uint8_t axis);
  void step_layer(std::int32_t delta);
  void go_to_layer(std::int32_t layer);

  // What the display and the hosts read.
  const State& state() const { return state_; }
  Mode mode() const { return mode_; }
  const View& view() const { return view_; }
  const std::optional<Frame>& image() const { return image_; }
  std::uint64_t image_id() const { return image_id_; }
  const std::optional<Rect>& mark_rect() const { return mark_rect_; }
  const std::optional<Request>& last_request() const { return last_request_; }
  const std::optional<Picked>& crosshair() const { return crosshair_; }
  const std::optional<Picked>& hovered() const { return hovered_; }
  const std::optional<Inspected>& inspected() const { return inspected_; }
  const std::optional<Focus>& focus() const { return focus_; }
  const std::optional<Box>& selection() const { return selection_; }
  const std::vector<BlockCount>& selection_counts() const { return selection_counts_; }
  std::uint8_t slice_axis() const { return slice_axis_; }
  std::int32_t slice_layer() const { return slice_layer_; }
  const std::vector<BlockCount>& layer_counts() const { return layer_counts_; }
  const std::optional<CellBounds>& cell_bounds() const { return cell_bounds_; }
  const std::vector<std::string>& undrawable() const { return undrawable_; }
  const std::vector<std::string>& undrawn_entities() const { return undrawn_entities_; }
  const std::optional<AssetPlan>& plan() const { return plan_; }
  bool captured() const { return capture_.has_value(); }
  // A message id: "model-capture-unsupported" or "model-capture-failed".
  const std::optional<std::string>& capture_message() const { return capture_message_; }
  bool has_worker() const { return worker_ != nullptr; }
  bool is_inline() const { return inline_; }
  bool started() const { return started_; }

 signals:
  // Something the display shows changed.
  void redraw();

 private:
  enum class Slot : std::uint8_t { Look, Hover, Inspect, Slice, Selection, Select, Load, Count };
  struct Wait {
    std::uint64_t generation = 0;
    std::function<void(Viewer&)> finish;  // reads the answer and applies it
  };
  struct Keys {
    bool forward = false, back = false, left = false, right = false, up = false, down = false;
    void release_all() { *this = Keys{}; }
  };
  struct Selecting {
    bool started = false;
    std::optional<Cell> anchor;
  };

  template <class T, class Apply>
  void await(Slot slot, tervane_runtime::OneShotReceiver<T> answer, Apply apply);
  void cancel(Slot slot);
  bool waiting(Slot slot) const;
  void finish(Slot slot, std::uint64_t generation);
  void drain_events();
  void apply_event(worker::EventResult message);
  void tell();
  void changed() { emit redraw(); }

  std::optional<tervane_runtime::OneShotReceiver<std::optional<Picked>>> ask_pick(float u, float v);
  void look();
  void ask_hover();
  void inspected_answer(std::optional<Inspected> answer);
  void send_mark();
  void send_slice();
  void start_selecting(float x, float y);
  void finish_selecting(float x, float y);
  void schedule_tick();
  void set_view(const View& view);
  void orbit_by(float dx, float dy);
  void zoom_by(float factor);
  bool explore_key_down(const interaction::Key& key);

  std::uint64_t id_;
  std::function<void(std::uint64_t)> source_;
  std::function<void()> on_change_;
  bool inline_;
  StartWorker start_worker_;
  std::unique_ptr<runtime::Timers> own_timers_;
  runtime::Timers* timers_;
  std::function<Clock::time_point()> now_;
  Window* window_ = nullptr;

  State state_;
  std::optional<AssetPlan> plan_;
  std::unique_ptr<WorkerEnd> worker_;
  std::uint64_t worker_generation_ = 0;
  std::vector<std::string> undrawable_;
  std::vector<std::string> undrawn_entities_;
  std::optional<CellBounds> cell_bounds_;
  Vec3 start_{0, 1.62f, 3};
  std::optional<Frame> image_;
  std::uint64_t image_id_ = 0;
  std::optional<Rect> mark_rect_;
  std::optional<Request> last_request_;
  std::optional<Cell> pending_inspect_;
  bool started_ = false;
  Bounds bounds_;

  Mode mode_ = Mode::Orbit;
  View view_;
  View orbit_view_;
  std::optional<View> explore_view_;
  bool focused_ = false;
  std::optional<tervane_pointer::Capture> capture_;
  std::optional<std::string> capture_message_;
  Keys keys_;
  bool tick_scheduled_ = false;
  Clock::time_point last_tick_;
  bool look_again_ = false;
  std::optional<std::pair<float, float>> drag_;
  std::optional<std::pair<float, float>> press_;
  std::optional<std::pair<float, float>> hover_point_;

  std::optional<Picked> crosshair_;
  std::optional<Picked> hovered_;
  std::optional<Inspected> inspected_;
  std::optional<Focus> focus_;
  Rgba mark_colour_{0, 0, 0, 1};
  float mark_width_ = 2;
  std::optional<SentMark> sent_mark_;
  Selecting selecting_;
  std::optional<Box> selection_;
  Rgba selection_colour_{0, 0, 1, 1};
  std::optional<SentSelection> sent_selection_;
  std::vector<BlockCount> selection_counts_;

  std::uint8_t slice_axis_ = no_axis;
  std::int32_t slice_layer_ = 0;
  std::vector<BlockCount> layer_counts_;

  std::array<Wait, static_cast<std::size_t>(Slot::Count)> waits_{};
  std::uint64_t next_generation_ = 0;
};

}  // namespace tervane_ui::model_view::viewer
