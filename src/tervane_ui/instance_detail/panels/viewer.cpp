// The screenshot viewer: an in-window dialog over the page that shows one screenshot at a time
// with its position among all of them, previous and next (wrapping), copy, reveal and delete.
// It draws itself again whenever the page changes; closing it in any way closes the viewer.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/panels/bodies.hpp"
#include "tervane_ui/instance_detail/panels/parts.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/dialog.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/live/library.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::instance_detail::panels {

namespace {

using parts::said;

// The screenshot fitted into its area; a note in the middle when there is no picture.
class ShotArea final : public QWidget {
 public:
  explicit ShotArea(const kit::KitColors& colors) : colors_(colors) {
    setObjectName(QStringLiteral("shot-picture"));
    setFixedHeight(480);
  }
  void show_picture(QImage picture, QString note) {
    picture_ = std::move(picture);
    note_ = std::move(note);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(rect(), kit::qcolor(colors_.display));
    if (!picture_.isNull()) {
      const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
      const QRect box(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
      painter.drawImage(box, picture_);
      return;
    }
    painter.setPen(kit::qcolor(colors_.muted));
    painter.setFont(kit::ui_font(kit::rem(0.8125f)));
    painter.drawText(rect(), Qt::AlignCenter, note_);
  }

 private:
  kit::KitColors colors_;
  QImage picture_;
  QString note_;
};

class Viewer final : public kit::DialogPanel {
 public:
  Viewer(InstanceDetailView& view, QWidget* window)
      : kit::DialogPanel("shot-viewer", "", 880), view_(&view), window_(window) {
    const kit::KitColors colors = kit::body();
    add_close("shot-close", [this] { kit::close_dialog_of(this); });
    area_ = new ShotArea(colors);
    column()->addWidget(area_);
    caption_ = kit::text_label("", kit::ui_font(kit::rem(0.8125f)), colors.muted);
    caption_->setObjectName(QStringLiteral("shot-caption"));
    column()->addWidget(caption_);
    auto step = [this](const char* id, assets::UiIcon icon, int by) {
      key::KeySpec spec(id);
      spec.icon_name = icon;
      spec.click = [this, by] {
        if (view_) view_->step_screenshot(by, window_.data());
      };
      return new key::KeyButton(std::move(spec));
    };
    footer()->insertWidget(0, step("shot-prev", assets::UiIcon::ChevronLeft, -1));
    footer()->insertWidget(1, step("shot-next", assets::UiIcon::ChevronRight, 1));
    footer()->insertStretch(2, 1);
    footer()->addWidget(new key::KeyButton(kit::ghost("shot-copy", said("instance-screenshot-copy"), [this] {
      if (view_ && view_->open_shot()) view_->ask(intent::CopyScreenshot{.file = *view_->open_shot()}, window_.data());
    })));
    footer()->addWidget(new key::KeyButton(kit::ghost("shot-reveal", said(platform::reveal_label_id()), [this] {
      if (view_ && view_->open_shot()) view_->ask(intent::Reveal{.path = "screenshots/" + *view_->open_shot()}, window_.data());
    })));
    footer()->addWidget(new key::KeyButton(kit::ghost("shot-delete", said("common-delete"), [this] { remove(); })));
    QObject::connect(&view, &InstanceDetailView::changed, this, [this] { follow(); });
    follow();
  }

  ~Viewer() override {
    if (view_) view_->close_screenshot();
  }

 private:
  // The viewer closes first, then the deletion is asked for.
  void remove() {
    if (!view_ || !view_->open_shot()) return;
    const std::string name = *view_->open_shot();
    QPointer<InstanceDetailView> view = view_;
    QPointer<QWidget> window = window_;
    view->close_screenshot();
    kit::close_dialog_of(this);
    if (view) view->ask_confirm(confirm::Screenshot{.file = name}, window.data());
  }

  void follow() {
    if (!view_) return;
    const auto& open = view_->open_shot();
    const auto& list = view_->screenshots();
    const tervane_core::worlds::ScreenshotInfo* shot = nullptr;
    std::size_t position = 0;
    if (open && list && *list) {
      const auto found = std::ranges::find(**list, *open, &tervane_core::worlds::ScreenshotInfo::name);
      if (found != (*list)->end()) {
        shot = &*found;
        position = static_cast<std::size_t>(found - (*list)->begin()) + 1;
      }
    }
    area_->setVisible(shot != nullptr);
    caption_->setVisible(shot != nullptr);
    for (auto* key : findChildren<key::KeyButton*>()) {
      if (key->objectName() != QStringLiteral("shot-close")) key->setEnabled(shot != nullptr);
    }
    if (shot == nullptr) {
      title()->setText(QString());
      return;
    }
    title()->setText(qs(shot->name));
    const std::uint64_t then = shot->modified_ms > 0 ? static_cast<std::uint64_t>(shot->modified_ms / 1000) : 0;
    caption_->setText(qs(std::to_string(position) + " / " + std::to_string((*list)->size()) + " \u00B7 " +
                         live::relative_time(then, parts::now_seconds()).text()));
    area_->show_picture(picture_of(*shot), qs(said("instance-screenshot-no-preview")));
    if (auto* root = kit::OverlayRoot::of(window_.data())) root->refit();
  }

  // The full picture once read; meanwhile, and when it could not be read within the limits,
  // the thumbnail.
  QImage picture_of(const tervane_core::worlds::ScreenshotInfo& shot) const {
    const auto& full = view_->shot_picture();
    if (full && full->name == shot.name && full->picture && *full->picture) return **full->picture;
    QImage thumbnail;
    const auto found = view_->thumbs().find(shot.name);
    if (found != view_->thumbs().end()) {
      if (const auto* ready = std::get_if<screenshots::thumb::Ready>(&found->second)) {
        thumbnail.loadFromData(ready->picture.data(), static_cast<int>(ready->picture.size()));
      }
    }
    return thumbnail;
  }

  QPointer<InstanceDetailView> view_;
  QPointer<QWidget> window_;
  ShotArea* area_ = nullptr;
  QLabel* caption_ = nullptr;
};

}  // namespace

QWidget* open_viewer(InstanceDetailView& view, const std::string& name, QWidget* window) {
  if (kit::OverlayRoot::of(window) == nullptr) return nullptr;
  if (!view.open_screenshot(name, window)) return nullptr;
  auto* viewer = new Viewer(view, window);
  kit::OverlayRoot::open_on(window, viewer);
  return viewer;
}

}  // namespace tervane_ui::instance_detail::panels
