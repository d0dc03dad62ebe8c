/*
 * Puts the model viewer's controller behind the studio's `Viewer` interface and lends it to the
 * PNG export as a render source. Commands pass down to the controller, while `facts()` gathers its
 * state into one value for the studio to read back. Icon requests are answered by a worker, and
 * their results are posted to the UI thread before the callback runs. The display widget is made
 * on first demand and refers to the controller, so it has to be destroyed first.
 */
#include "tervane_ui/schematic_studio/viewer_glue.hpp"

#include <QPointer>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/model_view/render.hpp"
#include "tervane_ui/schematic_studio/export.hpp"
#include "tervane_ui/runtime/task.hpp"

namespace tervane_ui::schematic_studio {
namespace {

namespace mv = model_view::viewer;
using CorePreview = tervane_core::worlds::schematic_assets::ModelPreview;

// Nothing picked stays nullopt, so callers can tell "no block" from a block at cell 0, 0, 0.
std::optional<PointedBlock> pointed(const std::optional<mv::Picked>& picked) {
  if (!picked) return std::nullopt;
  return PointedBlock{picked->block, picked->cell};
}

CardContents card_contents(const tervane_schematic::inspect::Contents& contents) {
  CardContents out{contents.name, contents.lines, contents.data, std::nullopt, std::nullopt};
  if (contents.items) {
    // Engage the list before filling it: a container without stacks gives an empty list, while
    // contents without an item list stay nullopt.
    out.items.emplace();
    for (const auto& stack : *contents.items) out.items->push_back({stack.id, stack.slot, stack.count});
  }
// Qt's `slots` keyword macro would eat the grid's field of that name.
#pragma push_macro("slots")
#undef slots
  if (contents.grid) out.grid = CardGrid{contents.grid->columns, contents.grid->slots};
#pragma pop_macro("slots")
  return out;
}

// Hands the worker's single answer to `done` on the UI thread; false when no worker took the ask.
bool awaited(std::optional<mv::Viewer::IconsReceiver> answer, IconsDone done) {
  if (!answer) return false;
  // Both the ready callback and the UI task use the receiver after this function has returned, so
  // they share its ownership.
  auto receiver = std::make_shared<mv::Viewer::IconsReceiver>(std::move(*answer));
  // `mutable` lets the callback move `done` on into the UI task. That leaves nothing to call a
  // second time, which fits a single answer.
  receiver->on_ready([receiver, done = std::move(done)]() mutable {
    runtime::post_to_ui([receiver, done = std::move(done)] {
      auto got = receiver->try_recv();
      // `done` hears one of three outcomes: nullopt when no answer can be received, an error with
      // its text, or the frames.
      if (!got) {
        done(std::nullopt);
        return;
      }
      if (!*got) {
        done(IconsAnswer(std::unexpected(std::string(got->error().text))));
        return;
      }
      std::vector<std::optional<IconFrame>> frames;
      frames.reserve((*got)->size());
      for (auto& frame : **got) {
        if (frame) {
          frames.emplace_back(IconFrame{frame->width, frame->height, std::move(frame->pixels)});
        } else {
          // A missing icon keeps its place as nullopt. With frames A, none, C the result still has
          // three entries and C stays at index 2.
          frames.emplace_back(std::nullopt);
        }
      }
      done(IconsAnswer(std::move(frames)));
    });
  });
  return true;
}

class ModelViewer final : public Viewer, public png_export::RenderSource {
 public:
  // The studio's hooks replace whatever source and change callback the options carried. They must
  // be set before the controller is built, because the options are moved into it.
  ModelViewer(mv::Viewer::Options options, ViewerHooks hooks) {
    options.source = std::move(hooks.load);
    options.on_change = std::move(hooks.changed);
    options.inline_ = true;
    viewer_ = std::make_unique<mv::Viewer>(std::move(options));
  }
  ~ModelViewer() override {
    // The QPointer is null if a parent widget has already deleted the display, and deleting null
    // does nothing. `viewer_` is destroyed only after this body has run.
    delete display_.data();  // before the controller it shows
  }
  ModelViewer(const ModelViewer&) = delete;
  ModelViewer& operator=(const ModelViewer&) = delete;

  std::uint64_t id() const override { return viewer_->id(); }
  // None clears the focus. Hide maps to Hide, and the remaining mode, Fade, takes the other
  // branch.
  void set_focus(const viewport::Focus& focus) override {
    using Mode = viewport::Focus::Mode;
    if (focus.mode == Mode::None) {
      viewer_->set_focus(std::nullopt);
    } else {
      viewer_->set_focus(mv::Focus{focus.mode == Mode::Hide ? tervane_schematic_render::scene::FocusMode::Hide
                                                            : tervane_schematic_render::scene::FocusMode::Fade,
                                   focus.block});
    }
  }
  void remember_inspection(std::array<std::int32_t, 3> position) override { viewer_->show_block(position); }
  // An error is passed on as it is, and a result without a model becomes a translated message. The
  // cast is unchecked, so whoever fills `model` must store a `CorePreview` there.
  void show(const PreviewResult& preview) override {
    if (!preview) {
      viewer_->assets(std::unexpected(preview.error()));
    } else if (const auto* model = static_cast<const CorePreview*>(preview->model.get())) {
      viewer_->assets(*model);
    } else {
      viewer_->assets(std::unexpected(std::string(i18n::text("model-assets-unavailable"))));
    }
  }
  // Builds a new snapshot on each call; a held copy does not follow the viewer.
  ViewerFacts facts() const override {
    ViewerFacts facts;
    // A ready state alone is not enough: an image must exist too.
    facts.ready = viewer_->state().is_ready() && viewer_->image().has_value();
    facts.inspecting = viewer_->inspected().has_value();
    facts.hovered = pointed(viewer_->hovered());
    facts.crosshair = pointed(viewer_->crosshair());
    facts.captured = viewer_->captured();
    facts.explore = viewer_->mode() == mv::Mode::Explore;
    // The controller's notice is a text id, translated here so that the studio gets finished
    // words.
    if (const auto& notice = viewer_->capture_message()) facts.notice = std::string(i18n::text(*notice));
    facts.slicing = viewer_->slice_axis() != mv::no_axis;
    facts.undrawable_blocks = viewer_->undrawable();
    facts.undrawable_entities = viewer_->undrawn_entities();
    facts.loaded = viewer_->has_worker() && viewer_->cell_bounds().has_value();
    if (const auto& inspected = viewer_->inspected()) {
      InspectedBlock block{PointedBlock{inspected->picked.block, inspected->picked.cell}, std::nullopt,
                           viewer_->mark_rect()};
      if (inspected->contents) block.contents = card_contents(*inspected->contents);
      facts.inspected = std::move(block);
    }
    // Without usable bounds, width and height keep their defaults. The casts drop fractions, so
    // 640.8 becomes 640.
    if (const auto& bounds = viewer_->bounds(); bounds.usable()) {
      facts.width = static_cast<int>(bounds.width);
      facts.height = static_cast<int>(bounds.height);
    }
    if (const auto& box = viewer_->selection()) facts.selection = std::pair{box->first, box->second};
    facts.selection_counts = viewer_->selection_counts();
    facts.slice_axis = viewer_->slice_axis();
    facts.slice_layer = viewer_->slice_layer();
    facts.layer_counts = viewer_->layer_counts();
    return facts;
  }
  // The pointer is this object itself, so it must not be used after the viewer is destroyed.
  png_export::RenderSource* render_source() override { return this; }
  png_export::View present_view() const override { return viewer_->view(); }
  bool has_worker() const override { return viewer_->has_worker(); }
  void queue(model_view::worker::job::Render job) override { viewer_->queue(std::move(job)); }

  void let_go() override { viewer_->let_go(); }
  void clear_selection() override { viewer_->set_selection(std::nullopt); }
  // Returns false when no worker took the request; `done` is then dropped without being called.
  bool icons(std::vector<std::string> states, std::uint32_t size, IconsDone done) override {
    return awaited(viewer_->icons(std::move(states), size), std::move(done));
  }
  bool item_icons(std::vector<std::string> ids, std::uint32_t size, IconsDone done) override {
    return awaited(viewer_->item_icons(std::move(ids), size), std::move(done));
  }
  QWidget* widget() override {
    // Makes the widget on the first request, and again if Qt has deleted it since, because the
    // QPointer then reads null.
    if (!display_) display_ = viewer_display(*viewer_);
    return display_.data();
  }

 private:
  std::unique_ptr<mv::Viewer> viewer_;
  QPointer<QWidget> display_;
};

}  // namespace

QWidget* viewer_display(model_view::viewer::Viewer& viewer) { return new model_view::ViewerDisplay(viewer); }

ViewerFactory model_viewers(model_view::viewer::Viewer::Options options) {
  // The lambda keeps its own options and copies them for each viewer, so the factory can be called
  // repeatedly.
  return [options = std::move(options)](const std::string& /*file*/, ViewerHooks hooks) -> std::unique_ptr<Viewer> {
    return std::make_unique<ModelViewer>(options, std::move(hooks));
  };
}

}  // namespace tervane_ui::schematic_studio
