/*
 * Holds the state of one model preview and talks to the worker that draws it. start() asks the
 * source for a model, assets() starts a worker with it, and the worker's events bring bounds,
 * pictures or a failure. Paints call request() for pictures; picks, inspections and counts are
 * questions whose answers come back through await(), one slot for each kind, where a newer
 * question replaces the older. Selection, focus and slice are kept here, so that a new worker can
 * be given them again. During a capture a timer runs tick(), which moves the view.
 */
#include "tervane_ui/model_view/viewer.hpp"

#include <QPointer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "tervane_text/utf8.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::model_view::viewer {

namespace schematic_assets = tervane_core::worlds::schematic_assets;

namespace {

constexpr float longest_side = 4096;

std::atomic<std::uint64_t> next_viewer_id{1};

// Lets the viewer use a real worker through the WorkerEnd interface, which start_worker may also
// fill with something else.
class ThreadWorker final : public WorkerEnd {
 public:
  explicit ThreadWorker(worker::Worker worker) : worker_(std::move(worker)) {}
  void put(const View& view, std::uint32_t width, std::uint32_t height) override { worker_.put(view, width, height); }
  void queue(worker::Job job) override { worker_.queue(std::move(job)); }
  const tervane_runtime::BoundedReceiver<worker::EventResult>& events() const override { return worker_.events(); }

 private:
  worker::Worker worker_;
};

// The message of a preview that came without a pack, by why the assets could not be had.
std::string missing_assets_message(const schematic_assets::PlanProblem& problem) {
  // Only an unreachable bundle has a reason that picks its own message. Any other problem ends in
  // the general one below.
  if (const auto* reason = std::get_if<schematic_assets::BundleUnreachable>(&problem)) {
    switch (*reason) {
      case schematic_assets::BundleUnreachable::IndexUnreachable:
        return "model-assets-offline";
      case schematic_assets::BundleUnreachable::IndexNotOnServer:
        return "model-assets-unavailable";
      case schematic_assets::BundleUnreachable::DownloadOff:
        return "model-assets-download-off";
    }
  }
  return "model-assets-missing";
}

// Sorts the corners axis by axis, so the result may mix the two: (3, 0, 5) and (1, 2, 4) become
// (1, 0, 4) and (3, 2, 5).
Box ordered(const Box& box) {
  Box out;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    out.first[axis] = std::min(box.first[axis], box.second[axis]);
    out.second[axis] = std::max(box.first[axis], box.second[axis]);
  }
  return out;
}

// A pick answer, a closed channel counting as nothing there.
std::optional<Picked> flatten(std::optional<std::optional<Picked>> answer) {
  // The outer optional is empty when the channel closed, the inner one when the pick hit nothing.
  if (!answer) return std::nullopt;
  return std::move(*answer);
}

}  // namespace

StartWorker thread_worker() {
  return [](std::vector<std::uint8_t> bytes, tervane_block_assets::BakedPack pack,
            tervane_block_assets::entity::EntityLayers layers)
             -> std::expected<std::unique_ptr<WorkerEnd>, std::string> {
    auto started = worker::Worker::start(std::move(bytes), std::move(pack), std::move(layers));
    if (!started) return std::unexpected(std::move(started.error()));
    return std::make_unique<ThreadWorker>(std::move(*started));
  };
}

State State::failed(const SceneError& error) {
  std::optional<std::string> detail;
  // With no GPU the sentence says it all, so no detail is kept and no technical text can be
  // opened.
  if (error.kind != SceneError::Kind::NoGpu) detail = error.text;
  return failed(std::string(error.message_id()), std::move(detail));
}

std::string State::text() const {
  if (kind != Kind::Failed) return {};
  // The sentence is made at the moment of asking, so it follows a change of language. A missing
  // detail is put in as empty text.
  return i18n::current_loader().format(message_id, {{"detail", detail.value_or(std::string())}});
}

// The background counts too: a change of theme alone must make request() ask for a new picture.
bool same_view(const View& a, const View& b) {
  return a.target == b.target && a.eye == b.eye && a.background == b.background && a.yaw == b.yaw &&
         a.pitch == b.pitch && a.zoom == b.zoom;
}

// Only the background is taken over. The new view has no eye, which is what makes it an orbit
// view.
View default_orbit_view(const View& from) {
  View view;
  view.background = from.background;
  view.yaw = 40;
  view.pitch = 30;
  view.zoom = 1;
  return view;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_size(float width, float height, float scale) {
  // Written as negated comparisons so that NaN is refused as well, since every comparison with NaN
  // is false.
  if (!(width >= 1) || !(height >= 1) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  const double scaled_width = double{width} * scale;
  const double scaled_height = double{height} * scale;
  // Both sides shrink by one factor, which keeps the shape. 3000 x 1500 at scale 2 is 6000 x 3000;
  // the factor is 4096 / 6000, and the picture becomes 4096 x 2048.
  const double fit = std::min(longest_side / std::max(scaled_width, scaled_height), 1.0);
  // std::round rounds halves away from zero.
  const auto side = [&](double length) {
    // The lower limit keeps a very thin picture drawable: 16384 x 1 is scaled by a quarter, and
    // its height of 0.25 would round to 0.
    return static_cast<std::uint32_t>(std::clamp(std::round(length * fit), 1.0, double{longest_side}));
  };
  return std::pair{side(scaled_width), side(scaled_height)};
}

std::string base_label(const std::string& version) {
  return i18n::current_loader().format("model-source-bundle", {{"version", version}});
}

std::string file_label(const std::filesystem::path& path) {
  const auto name = path.filename();
  // A path that ends in a separator has an empty filename, so the whole path is shown instead.
  const auto& shown = name.empty() ? path : name;
  return tervane_text::lossy_utf8(shown.native());
}

Viewer::Viewer(Options options, QObject* parent)
    : QObject(parent),
      id_(next_viewer_id.fetch_add(1)),
      source_(std::move(options.source)),
      on_change_(std::move(options.on_change)),
      inline_(options.inline_),
      start_worker_(std::move(options.start_worker)),
      timers_(options.timers),
      now_(std::move(options.now)) {
  // Timers passed in are borrowed and must outlive the viewer. Without them it makes and owns its
  // own.
  if (timers_ == nullptr) {
    own_timers_ = std::make_unique<runtime::QtTimers>();
    timers_ = own_timers_.get();
  }
  view_ = default_orbit_view(View{});
  orbit_view_ = view_;
  last_tick_ = now_();
}

Viewer::~Viewer() {
  capture_.reset();
  // The callbacks are cleared before the worker goes, so a reply channel that closes with it finds
  // nothing to run.
  for (auto& wait : waits_) wait.finish = nullptr;
  worker_.reset();
}

// --- waits --------------------------------------------------------------------------------------

template <class T, class Apply>
void Viewer::await(Slot slot, tervane_runtime::OneShotReceiver<T> answer, Apply apply) {
  // A slot holds one wait. Storing a new one here replaces the older callback along with the
  // receiver it owns, and the new generation marks notices already on their way as stale.
  auto& wait = waits_[static_cast<std::size_t>(slot)];
  const auto generation = ++next_generation_;
  auto receiver = std::make_shared<tervane_runtime::OneShotReceiver<T>>(std::move(answer));
  wait.generation = generation;
  wait.finish = [receiver, apply = std::move(apply)](Viewer& self) mutable {
    auto got = receiver->try_recv();
    std::optional<T> value;
    if (got) value.emplace(std::move(*got));
    apply(self, std::move(value));  // none: the channel closed unanswered
  };
  QPointer<Viewer> self(this);
  // The notice only posts to the UI thread. The answer is read there, after the QPointer has shown
  // that the viewer still exists.
  receiver->on_ready([self, slot, generation] {
    runtime::post_to_ui([self, slot, generation] {
      if (self) self->finish(slot, generation);
    });
  });
}

// The new generation matters even where no callback is stored: the Load slot is used for its
// generation alone, to tell one worker's events from the next one's.
void Viewer::cancel(Slot slot) {
  auto& wait = waits_[static_cast<std::size_t>(slot)];
  wait.finish = nullptr;
  wait.generation = ++next_generation_;
}

bool Viewer::waiting(Slot slot) const { return waits_[static_cast<std::size_t>(slot)].finish != nullptr; }

void Viewer::finish(Slot slot, std::uint64_t generation) {
  auto& wait = waits_[static_cast<std::size_t>(slot)];
  // If a question of generation 5 was replaced by one of generation 6, the notice for 5 stops here
  // and the wait for 6 stays in place.
  if (wait.generation != generation || !wait.finish) return;  // replaced: a stale answer
  auto finish = std::move(wait.finish);
  wait.finish = nullptr;  // the slot is free before the answer may ask again
  finish(*this);
}

// --- loading ------------------------------------------------------------------------------------

void Viewer::start() {
  // Asks the source once, however often it is called. retry() is the way to ask again.
  if (started_) return;
  started_ = true;
  if (source_) source_(id_);
}

// Takes the source's answer. A read error, a missing pack or a worker that does not start each end
// in a failed state with its own message; otherwise the state stays as it is until the first
// picture arrives.
void Viewer::assets(std::expected<ModelPreview, std::string> preview) {
  if (!preview) {
    state_ = State::failed("model-read-failed", std::move(preview.error()));
    changed();
    return;
  }
  ModelPreview& given = *preview;
  // Kept before the check for a pack, since a preview without one still carries the plan that
  // explains why.
  plan_ = given.plan;
  if (!given.baked.has_value()) {
    state_ = State::failed(missing_assets_message(given.plan.problem));
    changed();
    return;
  }
  // Missing entity layers are no failure: the worker then starts with empty ones.
  tervane_block_assets::entity::EntityLayers layers;
  if (given.entities.has_value()) layers = std::move(*given.entities);
  auto started = start_worker_(std::move(given.bytes), std::move(*given.baked), std::move(layers));
  if (!started) {
    state_ = State::failed(SceneError::render(std::move(started.error())));
    changed();
    return;
  }
  // The display state reaches the new worker before any question does.
  auto& fresh = **started;
  if (focus_) fresh.queue(worker::job::SetFocus{focus_});
  worker_ = std::move(*started);
  // The sent_ members record what the last worker was told. The new one knows nothing yet, so they
  // are cleared and filled again from what is queued here.
  sent_mark_.reset();
  if (inspected_) {
    sent_mark_ = SentMark{inspected_->picked.cell, mark_colour_, mark_width_};
    worker_->queue(worker::job::Mark{mark_colour_, mark_width_, inspected_->picked.cell});
  }
  sent_selection_.reset();
  if (selection_) {
    sent_selection_ = SentSelection{selection_, selection_colour_};
    worker_->queue(worker::job::Selection{selection_colour_, selection_});
  }
  if (slice_axis_ != no_axis) send_slice();

  // No callback is stored for Load; this only draws a new generation. A drain still posted for an
  // earlier worker then finds another number and does nothing.
  cancel(Slot::Load);
  const auto generation = waits_[static_cast<std::size_t>(Slot::Load)].generation;
  QPointer<Viewer> self(this);
  worker_->events().channel()->on_ready([self, generation] {
    runtime::post_to_ui([self, generation] {
      if (self && self->waits_[static_cast<std::size_t>(Slot::Load)].generation == generation) self->drain_events();
    });
  });
  changed();
}

void Viewer::drain_events() {
  const auto generation = waits_[static_cast<std::size_t>(Slot::Load)].generation;
  // Applying an event can drop the worker, and whoever hears of the change may start a retry. Both
  // conditions are therefore tested again before each read.
  while (worker_ && waits_[static_cast<std::size_t>(Slot::Load)].generation == generation) {
    auto message = worker_->events().channel()->try_recv();
    if (!message) return;
    apply_event(std::move(*message));
  }
}

// An error ends the worker and the capture. Loaded brings the facts about the model but leaves the
// state alone; the first usable Frame makes the viewer ready.
void Viewer::apply_event(worker::EventResult message) {
  if (!message) {
    release_capture();
    state_ = State::failed(message.error());
    worker_.reset();
    cancel(Slot::Load);
  } else if (auto* loaded = std::get_if<worker::event::Loaded>(&*message)) {
    cell_bounds_ = loaded->bounds;
    undrawable_ = std::move(loaded->undrawable);
    undrawn_entities_ = std::move(loaded->undrawn_entities);
    start_ = loaded->start;
    // A stored Explore view has its eye in the earlier model. If Explore is on right now, the
    // camera is set to the new model's start.
    explore_view_.reset();
    if (mode_ == Mode::Explore) {
      view_.eye = start_;
      view_.yaw = 0;
      view_.pitch = 0;
    }
  } else {
    auto& frame = std::get<worker::event::Frame>(*message);
    const auto& picture = frame.frame;
    // Checked without overflow: a short buffer is dropped.
    const auto pixels = std::uint64_t{picture.width} * picture.height;
    // A pixel takes four bytes, so 400 x 300 needs 480000. The size is divided because multiplying
    // the pixel count by four could overflow.
    if (pixels <= picture.pixels.size() / 4) {
      image_ = std::move(frame.frame);
      // A new number goes with each accepted picture, which lets a reader tell that the image was
      // replaced without comparing pixels.
      ++image_id_;
      state_ = State::ready();
      mark_rect_ = frame.rect;
    }
  }
  // An inspection asked for through show_block() during loading is carried out with the first
  // picture.
  if (state_.is_ready() && pending_inspect_) {
    const Cell cell = *pending_inspect_;
    pending_inspect_.reset();
    inspect(cell);
  }
  changed();
}

// Starts again from loading. Selection, focus and slice are kept and go to the next worker in
// assets(), while the inspection and the lists of undrawn types are dropped.
void Viewer::retry() {
  release_capture();
  capture_message_.reset();
  worker_.reset();
  cancel(Slot::Load);
  // Without this, a paint with the same view and size would count as already asked, and the new
  // worker would get no request.
  last_request_.reset();
  state_ = State::loading();
  inspected_.reset();
  sent_mark_.reset();
  undrawable_.clear();
  undrawn_entities_.clear();
  // Keeps a later start() from asking the source a second time.
  started_ = true;
  if (source_) source_(id_);
  changed();
}

// --- drawing ------------------------------------------------------------------------------------

void Viewer::request(float width, float height, float scale) {
  const auto size = picture_size(width, height, scale);
  // Nothing is remembered on this path, so the first paint after a worker appears still sends its
  // request.
  if (!size || !worker_) return;
  const auto [pixel_width, pixel_height] = *size;
  // Sizes are compared in whole pixels after rounding, so a steady paint, or a resize too small to
  // change them, sends nothing.
  if (last_request_ && same_view(last_request_->view, view_) && last_request_->width == pixel_width &&
      last_request_->height == pixel_height) {
    return;
  }
  worker_->put(view_, pixel_width, pixel_height);
  last_request_ = Request{view_, pixel_width, pixel_height};
}

void Viewer::set_style(const Rgba& mark_colour, float mark_width, const Rgba& selection_colour,
                       std::optional<std::array<float, 4>> background) {
  mark_colour_ = mark_colour;
  mark_width_ = mark_width;
  selection_colour_ = selection_colour;
  // Takes effect with the next request(), which sees the changed background as a different view.
  view_.background = background;
  send_mark();
  // A selection absent now and when last sent needs no word, whatever its colour.
  if (!selection_ && (!sent_selection_ || !sent_selection_->box)) return;
  // Also covers a selection that has gone: an empty box is sent once to clear the one the worker
  // still draws.
  const SentSelection wanted{selection_, selection_colour_};
  if (wanted == sent_selection_ || !worker_) return;
  worker_->queue(worker::job::Selection{selection_colour_, selection_});
  sent_selection_ = wanted;
}

// No receiver means there is no worker to ask. The ids are then dropped, not kept for later.
std::optional<Viewer::IconsReceiver> Viewer::icons(std::vector<std::string> ids, std::uint32_t size) {
  if (!worker_) return std::nullopt;
  auto [reply, answer] = tervane_runtime::oneshot<worker::SceneResult<worker::Icons>>();
  worker_->queue(worker::job::Icons{size, std::move(reply), std::move(ids)});
  return std::move(answer);
}

bool Viewer::queue(worker::Job job) {
  // False tells the caller that the job was dropped.
  if (!worker_) return false;
  worker_->queue(std::move(job));
  return true;
}

std::optional<Viewer::IconsReceiver> Viewer::item_icons(std::vector<std::string> ids, std::uint32_t size) {
  if (!worker_) return std::nullopt;
  auto [reply, answer] = tervane_runtime::oneshot<worker::SceneResult<worker::Icons>>();
  worker_->queue(worker::job::ItemIcons{size, std::move(reply), std::move(ids)});
  return std::move(answer);
}

// --- questions ----------------------------------------------------------------------------------

std::optional<tervane_runtime::OneShotReceiver<std::optional<Picked>>> Viewer::ask_pick(float u, float v) {
  if (!worker_ || !last_request_ || !state_.is_ready()) return std::nullopt;
  auto [reply, answer] = tervane_runtime::oneshot<std::optional<Picked>>();
  // Asks about the view and size last requested, not the present ones, so the point is looked up
  // in the picture that was asked for. The fractions 0.5 and 0.5 in a 400 x 300 picture become the
  // pixel 200, 150.
  const auto& asked = *last_request_;
  worker_->queue(worker::job::Pick{u * static_cast<float>(asked.width), v * static_cast<float>(asked.height),
                                   asked.view, asked.width, asked.height, std::move(reply)});
  return std::move(answer);
}

// Asks what lies in the middle of the picture, one question at a time. look_again_ remembers that
// the view moved in the meantime, so many small moves lead to one further question.
void Viewer::look() {
  if (waiting(Slot::Look) || !look_again_) return;
  auto answer = ask_pick(0.5f, 0.5f);
  // look_again_ stays set when nothing could be asked, so a later tick tries again.
  if (!answer) return;
  look_again_ = false;
  await(Slot::Look, std::move(*answer), [](Viewer& self, std::optional<std::optional<Picked>> got) {
    auto picked = flatten(std::move(got));
    // The capture ended while the answer was on its way, so there is no crosshair to keep.
    if (!self.capture_) {
      self.crosshair_.reset();
      self.changed();
      return;
    }
    if (self.crosshair_ != picked) {
      self.crosshair_ = std::move(picked);
      self.tell();
    }
    // The slot is free again by now. This asks once more if the view has moved since the question.
    self.look();
    self.changed();
  });
}

void Viewer::ask_hover() {
  if (waiting(Slot::Hover) || !hover_point_) return;
  const auto asked = *hover_point_;
  auto answer = ask_pick(asked.first, asked.second);
  if (!answer) return;
  await(Slot::Hover, std::move(*answer), [asked](Viewer& self, std::optional<std::optional<Picked>> got) {
    // The hover point was cleared while waiting, so the answer no longer matters.
    if (!self.hover_point_) return;
    auto picked = flatten(std::move(got));
    if (self.hovered_ != picked) {
      self.hovered_ = std::move(picked);
      self.tell();
    }
    // Points passed in between are skipped: if the pointer goes from A over B to C before A is
    // answered, the next question is for C.
    if (*self.hover_point_ != asked) self.ask_hover();
  });
}

void Viewer::inspect(const Probe& probe) {
  if (!worker_ || !state_.is_ready()) return;
  auto [reply, answer] = tervane_runtime::oneshot<std::optional<Inspected>>();
  worker_->queue(worker::job::Inspect{std::move(reply), probe});
  await(Slot::Inspect, std::move(answer), [](Viewer& self, std::optional<std::optional<Inspected>> got) {
    // A closed channel leaves the present inspection as it is, while an answer of nothing found
    // clears it.
    if (got) self.inspected_answer(std::move(*got));
  });
}

void Viewer::show_block(const Cell& cell) {
  if (state_.is_ready()) {
    inspect(cell);
  } else {
    // One cell is kept, so the last call made before the viewer is ready wins.
    pending_inspect_ = cell;
  }
}

void Viewer::inspected_answer(std::optional<Inspected> answer) {
  if (answer == inspected_) return;
  inspected_ = std::move(answer);
  send_mark();
  tell();
}

// Compares cell, colour and width with what the worker was last told, so it can be called after
// any change and queues a job only for a difference. An empty cell takes the mark away.
void Viewer::send_mark() {
  std::optional<SentMark> wanted;
  if (inspected_) wanted = SentMark{inspected_->picked.cell, mark_colour_, mark_width_};
  if (wanted == sent_mark_ || !worker_) return;
  std::optional<Cell> cell;
  if (wanted) cell = wanted->cell;
  worker_->queue(worker::job::Mark{mark_colour_, mark_width_, cell});
  sent_mark_ = wanted;
}

void Viewer::let_go() {
  if (!inspected_) return;
  // An answer still on its way belongs to an inspection the user has just closed.
  cancel(Slot::Inspect);
  inspected_.reset();
  if (sent_mark_ && worker_) worker_->queue(worker::job::Mark{mark_colour_, mark_width_, std::nullopt});
  sent_mark_.reset();
  tell();
}

void Viewer::set_focus(std::optional<Focus> focus) {
  if (focus == focus_) return;
  focus_ = std::move(focus);
  if (worker_) worker_->queue(worker::job::SetFocus{focus_});
}

void Viewer::set_selection(std::optional<Box> box) {
  // Sorted before the comparison, so the same box dragged from the opposite corner is no change.
  if (box) box = ordered(*box);
  if (box == selection_) return;
  selection_ = box;
  // The old counts belong to the old box, so they go at once and not when the new ones arrive.
  selection_counts_.clear();
  const SentSelection wanted{box, selection_colour_};
  if (wanted != sent_selection_ && worker_) {
    worker_->queue(worker::job::Selection{selection_colour_, box});
    sent_selection_ = wanted;
  }
  if (box && worker_) {
    auto [reply, answer] = tervane_runtime::oneshot<std::vector<BlockCount>>();
    worker_->queue(worker::job::BlocksIn{box->first, box->second, std::move(reply)});
    await(Slot::Selection, std::move(answer), [asked = *box](Viewer& self, std::optional<std::vector<BlockCount>> got) {
      if (!got || self.selection_ != asked) return;  // counts of a selection that has changed since
      self.selection_counts_ = std::move(*got);
      self.tell();
    });
  }
  tell();
}

void Viewer::start_selecting(float x, float y) {
  // The selection counts as started before its anchor is known; the anchor arrives with the pick's
  // answer.
  selecting_ = Selecting{.started = true, .anchor = std::nullopt};
  if (!bounds_.usable()) return;
  auto answer = ask_pick((x - bounds_.left) / bounds_.width, (y - bounds_.top) / bounds_.height);
  if (!answer) return;
  await(Slot::Select, std::move(*answer), [](Viewer& self, std::optional<std::optional<Picked>> got) {
    if (!got || !self.selecting_.started) return;
    if (*got) self.selecting_.anchor = (*got)->cell;
  });
}

// Ends the drag with a second pick that gives the other corner. If the first pick has not been
// answered or hit nothing, there is no anchor and the selection stays as it was.
void Viewer::finish_selecting(float x, float y) {
  const auto anchor = selecting_.anchor;
  selecting_ = Selecting{};
  if (!anchor || !bounds_.usable()) {
    // Drops an anchor answer that is still on its way, since the drag it belongs to is over.
    cancel(Slot::Select);
    return;
  }
  auto answer = ask_pick((x - bounds_.left) / bounds_.width, (y - bounds_.top) / bounds_.height);
  if (!answer) {
    cancel(Slot::Select);
    return;
  }
  await(Slot::Select, std::move(*answer), [anchor = *anchor](Viewer& self, std::optional<std::optional<Picked>> got) {
    // Released over empty space: the selection stays.
    if (got && *got) self.set_selection(Box{anchor, (*got)->cell});
  });
}

// For changes that the owner must hear of as well as the picture. Camera moves call changed()
// alone.
void Viewer::tell() {
  if (on_change_) on_change_();
  changed();
}

// --- slicing ------------------------------------------------------------------------------------

void Viewer::choose_slice(std::uint8_t axis) {
  if (axis > 2) {
    if (slice_axis_ == no_axis) return;
    slice_axis_ = no_axis;
  } else {
    // Before loading has given bounds there is no span to choose from, so the call has no effect.
    if (!cell_bounds_) return;
    const auto low = cell_bounds_->min[axis];
    const auto high = cell_bounds_->max[axis];
    // Reversed bounds have no layer to show; std::clamp is undefined on them.
    if (low > high) return;
    if (axis == slice_axis_) {
      // The span may have changed with a reload: layer 11 on a new span of 0 to 4 becomes 4. A
      // layer still inside it is left alone and nothing is sent.
      const auto layer = std::clamp(slice_layer_, low, high);
      if (layer == slice_layer_) return;
      slice_layer_ = layer;
    } else {
      // A new axis starts at its highest layer.
      slice_layer_ = high;
    }
    slice_axis_ = axis;
  }
  layer_counts_.clear();
  send_slice();
  tell();
}

void Viewer::step_layer(std::int32_t delta) {
  // Added in 64 bits, so a step at either end of the i32 range stays there and does not overflow.
  // go_to_layer() then clamps to the span.
  go_to_layer(static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{slice_layer_} + delta,
                                                                  std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max())));
}

void Viewer::go_to_layer(std::int32_t layer) {
  if (slice_axis_ == no_axis || !cell_bounds_) return;
  const auto low = cell_bounds_->min[slice_axis_];
  const auto high = cell_bounds_->max[slice_axis_];
  if (low > high) return;
  const auto clamped = std::clamp(layer, low, high);
  // A step against the end of the span, or the same number typed again, sends no job and keeps the
  // counts.
  if (clamped == slice_layer_) return;
  slice_layer_ = clamped;
  layer_counts_.clear();
  send_slice();
  tell();
}

void Viewer::send_slice() {
  if (!worker_) return;
  auto [reply, answer] = tervane_runtime::oneshot<worker::SceneResult<std::vector<BlockCount>>>();
  worker_->queue(worker::job::Slice{std::move(reply), slice_layer_, slice_axis_});
  await(Slot::Slice, std::move(answer),
        [axis = slice_axis_, layer = slice_layer_](Viewer& self,
                                                   std::optional<worker::SceneResult<std::vector<BlockCount>>> got) {
          if (!got || !*got) return;
          // With the slice off the layer number has no meaning, so only the axis is compared.
          // Otherwise both must still be those that were asked for.
          const bool current =
              axis == no_axis ? self.slice_axis_ == no_axis : self.slice_axis_ == axis && self.slice_layer_ == layer;
          if (!current) return;
          self.layer_counts_ = std::move(**got);
          self.tell();
        });
}

// --- camera -------------------------------------------------------------------------------------

void Viewer::set_view(const View& view) {
  view_ = view;
  changed();
}

void Viewer::orbit_by(float dx, float dy) { set_view(view_.orbit(dx, dy)); }

void Viewer::zoom_by(float factor) { set_view(view_.zoomed(factor)); }

// Each mode has its own stored view, written on leaving and put back on return. The capture ends
// even when the mode asked for is already on.
void Viewer::select_mode(Mode mode) {
  release_capture();
  capture_message_.reset();
  if (mode == mode_) {
    changed();
    return;
  }
  if (mode_ == Mode::Orbit) {
    orbit_view_ = view_;
  } else {
    explore_view_ = view_;
  }
  mode_ = mode;
  if (mode_ == Mode::Orbit) {
    view_ = orbit_view_;
  } else if (explore_view_) {
    view_ = *explore_view_;
  } else {
    View explore;
    // The first visit to Explore has no stored view, so it begins at the model's start point.
    // Setting the eye is what makes it an Explore view.
    explore.background = view_.background;
    explore.eye = start_;
    view_ = explore;
  }
  changed();
}

void Viewer::reset() {
  // Held keys are let go, or the next tick would move the camera away from the place just set.
  keys_.release_all();
  View view = default_orbit_view(view_);
  if (mode_ == Mode::Explore) {
    view.eye = start_;
    view.yaw = 0;
    view.pitch = 0;
  }
  set_view(view);
}

void Viewer::turn_to(float yaw, float pitch) {
  // Goes through select_mode(), so the Explore view is stored and is there again on return.
  if (mode_ == Mode::Explore) select_mode(Mode::Orbit);
  keys_.release_all();
  View view = default_orbit_view(view_);
  view.yaw = yaw;
  view.pitch = pitch;
  set_view(view);
}

void Viewer::capture(float x, float y) {
  if (capture_ || !state_.is_ready() || !bounds_.usable()) return;
  auto backend = window_ != nullptr ? window_->pointer_backend() : nullptr;
  if (!backend) {
    capture_message_ = "model-capture-unsupported";
    changed();
    return;
  }
  // The way from the pointer to the middle of the picture. With left 10, width 400 and x at 110 it
  // is 10 + 200 - 110, so 100 to the right.
  const tervane_pointer::Offset offset{bounds_.left + bounds_.width * 0.5f - x, bounds_.top + bounds_.height * 0.5f - y};
  auto started = tervane_pointer::Capture::start(std::move(backend), offset, window_->scale());
  if (!started) {
    capture_message_ = started.error() == tervane_pointer::CaptureError::Unsupported ? "model-capture-unsupported"
                                                                                    : "model-capture-failed";
    changed();
    return;
  }
  capture_.emplace(std::move(*started));
  capture_message_.reset();
  keys_.release_all();
  // Shift may be down already when the capture begins, and no new press would report it.
  keys_.down = window_->shift_held();
  // Otherwise the first step would cover the time since the last tick of an earlier capture.
  last_tick_ = now_();
  schedule_tick();
  changed();
}

// Ends the capture and what depends on it. It asks for no redraw itself, so callers that need one
// call changed() afterwards.
void Viewer::release_capture() {
  capture_.reset();
  drag_.reset();
  keys_.release_all();
  crosshair_.reset();
  look_again_ = false;
}

void Viewer::release_input() {
  release_capture();
  press_.reset();
}

void Viewer::schedule_tick() {
  // At most one timer is pending, so a capture released and taken again within one interval does
  // not run two chains of ticks.
  if (tick_scheduled_) return;
  tick_scheduled_ = true;
  QPointer<Viewer> self(this);
  timers_->after(tick_interval, [self] {
    if (self) self->tick();
  });
}

void Viewer::tick() {
  // Cleared first so that the call at the end can schedule the next tick. Returning early
  // schedules none, which is how the chain ends.
  tick_scheduled_ = false;
  if (!capture_) return;
  // Movement stops as soon as the window is missing or inactive or the viewer has lost the focus,
  // even if no event told of it.
  if (window_ == nullptr || !window_->active() || !focused_) {
    release_capture();
    changed();
    return;
  }
  const auto now = now_();
  const std::chrono::duration<float> dt = now - last_tick_;
  last_tick_ = now;
  const auto moved = capture_->take_movement();
  View next = view_.look(interaction::look_degrees_per_unit * moved.x, interaction::look_degrees_per_unit * moved.y);
  if (next.eye) {
    const auto axis = [](bool plus, bool minus) { return static_cast<float>(plus) - static_cast<float>(minus); };
    const float forward = axis(keys_.forward, keys_.back);
    const float strafe = axis(keys_.right, keys_.left);
    const float vertical = axis(keys_.up, keys_.down);
    // Keeps slanted moves at the same speed: forward and right together have length 1.414 and are
    // divided by it. The lower limit of 1 avoids dividing by zero when no key is held.
    const float n = std::max(std::sqrt(strafe * strafe + vertical * vertical + forward * forward), 1.0f);
    // After a tick longer than 0.05 seconds a fixed step is taken, so a stall does not throw the
    // camera far ahead.
    const float step = dt.count() > 0.05f ? interaction::longest_step : interaction::explore_speed * dt.count();
    // Degrees to radians. At yaw 0 the sine is 0 and the cosine 1, so forward lowers z and right
    // raises x. Pitch has no part in it, so looking up or down does not change the way forward.
    const float yaw = next.yaw * 0.017453292f;
    const float s = std::sin(yaw);
    const float c = std::cos(yaw);
    auto& eye = *next.eye;
    eye[0] += (c * strafe - s * forward) * step / n;
    eye[1] += vertical * step / n;
    eye[2] += (-s * strafe - c * forward) * step / n;
  }
  // Compared before view_ is overwritten. A tick without movement then asks for no redraw.
  const bool moved_view = !same_view(next, view_);
  view_ = next;
  if (moved_view) {
    look_again_ = true;
    changed();
  }
  // With nothing under the crosshair the question is repeated even while the view stands still, as
  // an earlier pick may belong to an older picture.
  if (!crosshair_ && !waiting(Slot::Look)) look_again_ = true;
  look();
  schedule_tick();
}

void Viewer::set_focused(bool focused) {
  // Gaining the focus does not start a capture; only losing it has an effect on one.
  const bool lost = focused_ && !focused;
  focused_ = focused;
  if (lost && capture_) {
    release_capture();
    changed();
  }
}

void Viewer::window_changed() {
  if (!capture_) return;
  release_capture();
  changed();
}

}  // namespace tervane_ui::model_view::viewer
