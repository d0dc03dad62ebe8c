#include "tervane_ui/instance_detail/plugin_tabs/host_views.hpp"

#include <atomic>
#include <utility>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"

namespace tervane_ui::instance_detail::plugin_tabs {

namespace {

QWidget* stand_in(std::string_view id, const std::string& title) {
  QWidget* shown = kit::empty(title, i18n::text("instance-plugin-host-later"), kit::body());
  // The length is passed along because a string_view need not end in a zero byte.
  shown->setObjectName(QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size())));
  return shown;
}

class PlaceholderMap final : public MapView {
 public:
  std::uint64_t id() const override { return id_; }
  // The handle is taken by value and destroyed when the call ends, so a connection delivered here
  // is closed at once.
  void connect(ConnectionHandle /*connection*/) override {}
  void files_changed() override {}
  QWidget* draw() override { return stand_in("plugin-map", std::string(i18n::text("instance-plugin-map-title"))); }

 private:
  std::uint64_t id_ = next_entity_id();
};

class PlaceholderStudio final : public StudioView {
 public:
  explicit PlaceholderStudio(std::string folder) : folder_(std::move(folder)) {}
  std::uint64_t id() const override { return id_; }
  // With no viewer there is no id to match, so a search by viewer passes this studio over.
  std::optional<std::uint64_t> viewer_id() const override { return std::nullopt; }
  void connect(ConnectionHandle /*connection*/) override {}
  void model_arrived(PreviewResult /*result*/) override {}
  void files_changed() override {}
  void write_changed() override {}
  QWidget* draw() override {
    return stand_in("plugin-studio",
                    i18n::current_loader().format("instance-plugin-studio-title", {{"folder", folder_}}));
  }

 private:
  std::uint64_t id_ = next_entity_id();
  std::string folder_;
};

class PlaceholderModel final : public ModelView {
 public:
  explicit PlaceholderModel(std::string name) : name_(std::move(name)) {}
  std::optional<std::uint64_t> viewer_id() const override { return std::nullopt; }
  void assets(PreviewResult /*result*/) override {}
  QWidget* draw() override {
    auto spec = kit::ghost("plugin-model",
                           i18n::current_loader().format("instance-plugin-model-title", {{"name", name_}}), nullptr);
    // The key gets no click handler and is disabled, so it shows the model's name and nothing
    // more.
    spec.is_disabled = true;
    return new key::KeyButton(std::move(spec));
  }

 private:
  std::string name_;
};

}  // namespace

// One atomic counter serves all kinds of view, so a map and a studio never share an id, even if
// calls overlap. The increment comes before the read, so the first id is 1.
std::uint64_t next_entity_id() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

HostViews placeholder_views() {
  return HostViews{
      .map = [](const MapCallbacks& /*callbacks*/) -> std::shared_ptr<MapView> {
        return std::make_shared<PlaceholderMap>();
      },
      .studio = [](const std::string& folder, const StudioCallbacks& /*callbacks*/) -> std::shared_ptr<StudioView> {
        return std::make_shared<PlaceholderStudio>(folder);
      },
      .model = [](const std::string& name, const ModelCallbacks& /*callbacks*/) -> std::shared_ptr<ModelView> {
        return std::make_shared<PlaceholderModel>(name);
      },
  };
}

}  // namespace tervane_ui::instance_detail::plugin_tabs
