#include "tervane_ui/schematic_studio/png_save.hpp"

#include <QPointer>
#include <memory>
#include <system_error>
#include <utility>

#include "tervane_io/publish.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"

namespace tervane_ui::schematic_studio {

namespace png_save {

std::filesystem::path start_folder(const EnvLookup& environment) {
  std::error_code error;
  auto temporary = std::filesystem::temp_directory_path(error);
  return platform::save_panel_folder(environment, error ? std::filesystem::path("/tmp") : temporary);
}

std::expected<void, std::string> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // Written beside the target and moved over it, so a failed write leaves a replaced picture
  // as it was. The temporary's name is this save's own: two saves of one picture must not write,
  // publish or remove each other's, nor write through a file or link left in a shared folder
  // such as /tmp.
  // The folder is the one the user chose: one gone since is an error, not made again.
  auto made = tervane_io::create_temporary_sibling(path, tervane_io::MissingFolder::Fail);
  if (!made) return std::unexpected(made.error().message());
  std::error_code ignored;
  const auto fail = [&](std::string text) -> std::expected<void, std::string> {
    std::filesystem::remove(made->path, ignored);
    return std::unexpected(std::move(text));
  };
  if (auto error = made->file.write_all(bytes))
    return fail(tervane_io::Error{"write", made->path, error, {}}.message());
  if (auto error = made->file.close()) return fail(tervane_io::Error{"write", made->path, error, {}}.message());
  // Flushed before the rename: a power cut must not leave an empty file where the user's
  // earlier picture was.
  if (auto published = tervane_io::publish(made->path, path, tervane_io::durable); !published)
    return fail(published.error().message());
  return {};
}

}  // namespace png_save

namespace {
// A write job that broke as a task.
struct PngWriteBroken {
  std::string text;
  explicit PngWriteBroken(std::string message) : text(std::move(message)) {}
  explicit PngWriteBroken(const runtime::JoinError& /*error*/) : text("the write stopped unexpectedly") {}
};
}  // namespace

std::string StudioView::png_folder() const { return png_save::start_folder(environment_).string(); }

void StudioView::open_export() {
  if (!opened_ || !viewer_) return;
  if (!dialogs_->png_export) return;
  const QPointer<StudioView> weak(this);
  ExportSetup setup;
  setup.file = *opened_;
  setup.viewer = [weak, id = viewer_->id()]() -> Viewer* {
    if (!weak || !weak->viewer_ || weak->viewer_->id() != id) return nullptr;
    return weak->viewer_.get();
  };
  setup.save = [weak](const std::string& suggested_name, Bytes png) {
    if (!weak) return;
    weak->close_dialog_ = true;
    weak->save_png(suggested_name, std::move(png));
    emit weak->changed();
  };
  dialogs_->png_export(std::move(setup));
}

void StudioView::save_png(const std::string& suggested_name, Bytes png) {
  auto bytes = std::make_shared<const Bytes>(std::move(png));
  platform::pick_save_path(
      panels_ != nullptr ? *panels_ : platform::panels(), png_folder(), suggested_name,
      [weak = QPointer<StudioView>(this), bytes](std::optional<std::filesystem::path> chosen) {
        // A cancelled panel (or one that failed) writes nothing and says nothing.
        if (!chosen || !weak) return;
        runtime::job(
            weak->worker_, weak.data(), {}, std::nullopt,
            [path = *chosen, bytes]() -> std::expected<std::monostate, PngWriteBroken> {
              if (auto written = png_save::write_file(path, *bytes); !written) {
                return std::unexpected(PngWriteBroken(std::move(written.error())));
              }
              return std::monostate{};
            },
            [path = *chosen](StudioView& view, std::expected<std::monostate, PngWriteBroken> result) {
              if (result) {
                view.toasts_.push_back(toast::Toast::success(
                    i18n::current_loader().format("studio-png-saved", {{"path", path.string()}})));
              } else {
                view.toasts_.push_back(toast::Toast::error(std::string(i18n::text("studio-png-save-failed")))
                                           .technical(result.error().text));
              }
              emit view.changed();
            });
      });
}

}  // namespace tervane_ui::schematic_studio
