/*
 * Fits the studio, map and 3D-model views to the interfaces that a page's plug-in tabs draw
 * through. real_views gives the page one factory for each kind; a factory wraps a shared model,
 * passing its requests out through callbacks and the answers back in. The studio's ready hook or
 * the map's first draw asks for a back end under the wrapper's id, and the connection that comes
 * back is checked for its type before the model gets it. Drawn widgets share ownership of their
 * model, so the wrapper and the widgets may go in either order.
 */
#include "tervane_ui/features/game/plugins/host_views.hpp"

#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "tervane_core/worlds/schematic_assets/preview.hpp"
#include "tervane_ui/features/game/plugins/requests.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/model_view/modal.hpp"
#include "tervane_ui/schematic_studio/pane.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"
#include "tervane_ui/world_explorer/map_view.hpp"
#include "tervane_ui/world_explorer/panel.hpp"
#include "tervane_ui/world_explorer/seed_bar.hpp"

namespace tervane_ui::features::game::plugins {

namespace tabs = instance_detail::plugin_tabs;

namespace {

// A drawn widget keeps its model alive: the page may let the view go before the widgets of its
// last drawing are gone.
template <class Model>
void keep_with(QWidget* widget, const std::shared_ptr<Model>& model) {
  // The lambda does nothing when called; what counts is the shared_ptr it holds. Qt frees it with
  // the connection while the widget's QObject part is destroyed. QWidget deletes its children
  // before that, so child widgets that refer to the model are gone before this reference is.
  QObject::connect(widget, &QObject::destroyed, [model] { static_cast<void>(model); });
}

// The studio's catalogue inside a tab. It has two ids: id names this wrapper and stays fixed,
// while viewer_id follows the viewer the studio has at the moment and is empty when there is none.
class EmbeddedStudio final : public tabs::StudioView {
 public:
  EmbeddedStudio(runtime::Worker worker, std::string game, std::string folder, const tabs::StudioCallbacks& callbacks) {
    // The hooks copy id_ and the callbacks and do not capture this: a drawn pane can keep the
    // model, and so its hooks, alive after this wrapper has gone. id_ already has its value, as
    // member initialisers run before the constructor's body.
    schematic_studio::StudioHooks hooks;
    // The first paint announces the view: then it asks the controller for its back end.
    hooks.on_ready = [connect = callbacks.connect, id = id_](schematic_studio::StudioView& /*view*/) {
      if (connect) connect(id);
    };
    hooks.on_open = callbacks.model;
    hooks.on_action = [file_action = callbacks.file_action](const schematic_studio::StudioAction& action) {
      if (!file_action) return;
      // ExportCsv becomes Export and any other kind becomes Reveal, so a kind added to the studio
      // needs its own case here.
      file_action(tabs::StudioAction{.kind = action.kind == schematic_studio::StudioAction::Kind::ExportCsv
                                                 ? tabs::StudioAction::Kind::Export
                                                 : tabs::StudioAction::Kind::Reveal,
                                     .file = action.path});
    };
    view_ = std::make_shared<schematic_studio::StudioView>(std::move(worker), std::move(game), std::move(folder),
                                                           /*windowed=*/false, std::move(hooks));
    if (callbacks.own_window) {
      view_->set_on_open_window(
          [own_window = callbacks.own_window](const std::optional<std::string>& file) { own_window(file); });
    }
  }

  std::uint64_t id() const override { return id_; }
  std::optional<std::uint64_t> viewer_id() const override {
    if (const auto* viewer = view_->viewer()) return viewer->id();
    return std::nullopt;
  }
  // The handle's static type is shared by studio and map ends, hence the cast. A matching end
  // gives up its connection by move, and the emptied handle is destroyed on return.
  void connect(tabs::ConnectionHandle connection) override {
    // Any other kind of end is not the studio's: dropping it ends it.
    if (auto* end = dynamic_cast<StudioEnd*>(connection.get())) view_->connect(std::move(end->connection));
  }
  void model_arrived(tabs::PreviewResult result) override {
    // With no viewer there is no id to deliver under, so the result is dropped.
    if (const auto viewer = viewer_id()) view_->model_arrived(*viewer, std::move(result));
  }
  void files_changed() override { view_->files_changed(); }
  // Asking again for the listing also asks whether the folder may be written.
  void write_changed() override { view_->files_changed(); }
  QWidget* draw() override {
    // Each call makes a new pane without a parent, for the caller to place; panes drawn from the
    // same wrapper share one model.
    auto* pane = new schematic_studio::CataloguePane(*view_);
    keep_with(pane, view_);
    return pane;
  }

  schematic_studio::StudioView& model() { return *view_; }

 private:
  std::uint64_t id_ = tabs::next_entity_id();
  std::shared_ptr<schematic_studio::StudioView> view_;
};

// The map inside a tab: a seed bar above a map panel, both over one model. The studio's model
// reports when it is ready, but here the wrapper itself asks for the back end, the first time it
// is drawn.
class EmbeddedMap final : public tabs::MapView {
 public:
  explicit EmbeddedMap(tabs::MapCallbacks callbacks)
      : view_(std::make_shared<world_explorer::MapView>()), connect_(std::move(callbacks.connect)) {
    if (callbacks.pop_out) {
      view_->pop_out = [pop_out = std::move(callbacks.pop_out)](const world_explorer::MapHandoff& handoff) {
        pop_out(handoff);
      };
    }
  }

  std::uint64_t id() const override { return id_; }
  void connect(tabs::ConnectionHandle connection) override {
    if (auto* end = dynamic_cast<MapEnd*>(connection.get())) view_->connect(std::move(end->connection));
  }
  void files_changed() override { view_->files_changed(); }
  QWidget* draw() override {
    if (!asked_ && connect_) {
      // Set now and not in the timer, so a second draw before the timer fires queues no second
      // request. The model is the timer's context object: if it is destroyed first, the call is
      // dropped.
      asked_ = true;
      // After the drawing: the answer may come back at once and reach this view.
      QTimer::singleShot(0, view_.get(), [connect = connect_, id = id_] { connect(id); });
    }
    auto* body = new QWidget;
    body->setObjectName("plugin-map");
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new world_explorer::SeedBar(*view_, body));
    // Stretch 1 against the bar's default of 0 gives the panel the spare height.
    column->addWidget(new world_explorer::MapPanel(*view_, body), 1);
    keep_with(body, view_);
    return body;
  }

  world_explorer::MapView& model() { return *view_; }

 private:
  std::uint64_t id_ = tabs::next_entity_id();
  std::shared_ptr<world_explorer::MapView> view_;
  std::function<void(std::uint64_t)> connect_;
  bool asked_ = false;
};

// The 3D preview behind a plug-in page's model key: a dialog with its own viewer.
class EmbeddedModel final : public tabs::ModelView {
 public:
  explicit EmbeddedModel(const tabs::ModelCallbacks& callbacks) {
    model_view::modal::ModelView::Options options;
    options.source = callbacks.request;
    view_ = std::make_shared<model_view::modal::ModelView>(std::move(options));
  }

  std::optional<std::uint64_t> viewer_id() const override { return view_->viewer_id(); }
  void assets(tabs::PreviewResult result) override {
    using CorePreview = tervane_core::worlds::schematic_assets::ModelPreview;
    // Each outcome reaches the dialog: an error keeps its text, a model is handed over, and a
    // result that holds no model is turned into an error with a translated text.
    if (!result) {
      view_->assets(std::unexpected(std::move(result.error())));
    } else if (const auto* model = static_cast<const CorePreview*>(result->model.get())) {
      // The cast above is not checked at run time, so whoever fills the result must have stored a
      // ModelPreview in it.
      view_->assets(*model);
    } else {
      view_->assets(std::unexpected(std::string(i18n::text("model-assets-unavailable"))));
    }
  }
  QWidget* draw() override {
    QWidget* key = view_->draw();
    keep_with(key, view_);
    return key;
  }

  model_view::modal::ModelView& model() { return *view_; }

 private:
  std::shared_ptr<model_view::modal::ModelView> view_;
};

}  // namespace

// The studio factory keeps the worker and the game and copies them into each studio, so it can be
// called repeatedly. The model factory makes no use of the name it is given.
tabs::HostViews real_views(runtime::Worker worker, std::string game) {
  tabs::HostViews views;
  views.model = [](const std::string& /*name*/, const tabs::ModelCallbacks& callbacks) -> std::shared_ptr<tabs::ModelView> {
    return std::make_shared<EmbeddedModel>(callbacks);
  };
  views.map = [](tabs::MapCallbacks callbacks) -> std::shared_ptr<tabs::MapView> {
    return std::make_shared<EmbeddedMap>(std::move(callbacks));
  };
  views.studio = [worker = std::move(worker), game = std::move(game)](
                     const std::string& folder, const tabs::StudioCallbacks& callbacks) -> std::shared_ptr<tabs::StudioView> {
    return std::make_shared<EmbeddedStudio>(worker, game, folder, callbacks);
  };
  return views;
}

// The pointer is borrowed: it stays valid while the wrapper, or a pane drawn from it, is alive.
schematic_studio::StudioView* studio_model(tabs::StudioView& view) {
  auto* embedded = dynamic_cast<EmbeddedStudio*>(&view);
  return embedded == nullptr ? nullptr : &embedded->model();
}

model_view::modal::ModelView* model_model(tabs::ModelView& view) {
  auto* embedded = dynamic_cast<EmbeddedModel*>(&view);
  return embedded == nullptr ? nullptr : &embedded->model();
}

// Gives the same object that the view's seed bar and panel were built on, again without passing
// ownership.
world_explorer::MapView* map_model(tabs::MapView& view) {
  auto* embedded = dynamic_cast<EmbeddedMap*>(&view);
  return embedded == nullptr ? nullptr : &embedded->model();
}

}  // namespace tervane_ui::features::game::plugins
