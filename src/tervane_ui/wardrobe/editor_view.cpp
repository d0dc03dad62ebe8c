/*
 * Shows the wardrobe's open editor as a column of controls and hides itself when there is none. It
 * keeps no copy of the edit: each control calls the wardrobe, the wardrobe emits changed, and
 * refresh() throws the old body away and builds a new one from the current state. Handlers hold a
 * weak pointer to the wardrobe and copies of the values they send, because what refresh() reads by
 * reference may be gone by the time of a click. Which keys are enabled follows from the actions
 * the wardrobe offers.
 */
#include "tervane_ui/wardrobe/editor_view.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "tervane_ui/controls/segments.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/controls.hpp"
#include "tervane_ui/kit/frame.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/rows.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/platform/platform.hpp"
#include "tervane_ui/qt_text.hpp"
#include "tervane_ui/wardrobe/wardrobe_view.hpp"

namespace tervane_ui::wardrobe {

namespace {

constexpr int chip_width = 56;
constexpr int chip_height = 84;
constexpr int label_height = 16;

// One cape choice: its picture (or an icon for no cape) over its label, framed when chosen.
class CapeChip final : public QWidget {
 public:
  // A chip with neither a picture nor the none flag is a cape whose image has not arrived; it
  // shows an empty tile over its label.
  CapeChip(const std::string& id, const std::string& label, std::optional<QImage> picture, bool none, bool chosen,
           std::function<void()> on_click)
      : label_(qs(label)), picture_(std::move(picture)), none_(none), chosen_(chosen), on_click_(std::move(on_click)) {
    setObjectName(qs(id));
    setAccessibleName(label_);
    setFixedSize(chip_width, chip_height + label_height);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const kit::Body colours = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a one-pixel outline on whole pixels. The tile then measures 55
    // by 83.
    const QRectF tile(0.5, 0.5, chip_width - 1.0, chip_height - 1.0);
    p.setPen(QPen(kit::qcolor(chosen_ ? colours.orange : colours.hairline), chosen_ ? 2.0 : 1.0));
    p.setBrush(kit::qcolor(colours.display));
    p.drawPath(kit::rounded(tile, 6));
    if (picture_ && !picture_->isNull()) {
      // Leaves a margin of about four pixels on each side, a space of 47 by 75. A picture of 10 by
      // 16 is scaled by 4.6875 to 46.875 by 75, limited by its height.
      const QSizeF fitted = QSizeF(picture_->size()).scaled(tile.size() - QSizeF(8, 8), Qt::KeepAspectRatio);
      const QRectF box(tile.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
      p.drawImage(box, *picture_);
    } else if (none_) {
      // A circle struck through: no cape.
      const QPointF centre = tile.center();
      p.setPen(QPen(kit::qcolor(colours.muted), 2.0));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(centre, 12, 12);
      // Offsets of 8.5 both ways lie about 12.02 from the centre, so the stroke ends on the circle
      // of radius 12.
      p.drawLine(centre + QPointF(-8.5, 8.5), centre + QPointF(8.5, -8.5));
    }
    p.setPen(kit::qcolor(colours.muted));
    p.setFont(kit::ui_font(kit::rem(0.6875f)));
    const QRect text(0, chip_height, chip_width, label_height);
    // A long cape name is shortened to the chip's width; the accessible name keeps it whole.
    p.drawText(text, Qt::AlignCenter, p.fontMetrics().elidedText(label_, Qt::ElideRight, chip_width));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release outside the chip does nothing, so a press can be abandoned by sliding off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click_) on_click_();
  }

 private:
  QString label_;
  std::optional<QImage> picture_;
  bool none_;
  bool chosen_;
  std::function<void()> on_click_;
};

QLabel* caption(std::string_view text) {
  return kit::text_label(text, kit::ui_font(kit::rem(0.75f), 500), kit::body().muted);
}

}  // namespace

EditorView::EditorView(Wardrobe& wardrobe, platform::FilePanels& panels, QWidget* parent)
    : QWidget(parent), wardrobe_(&wardrobe), panels_(panels) {
  setObjectName(QStringLiteral("wardrobe-editor"));
  setFocusPolicy(Qt::StrongFocus);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Passing this view as the context ends the connection when the view is destroyed.
  QObject::connect(&wardrobe, &Wardrobe::changed, this, [this] { refresh(); });
  refresh();
}

void EditorView::keyPressEvent(QKeyEvent* event) {
  // Escape is taken only while an editor is open; otherwise it goes on to the default handling.
  if (event->key() == Qt::Key_Escape && wardrobe_ && wardrobe_->editor()) {
    wardrobe_->close_editor();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void EditorView::refresh() {
  // The change may come from a click on a control inside the old body, whose handler is still
  // running, so deletion is left to the event loop. Detaching the body at once keeps its children
  // from being found by name beside the new ones.
  if (body_ != nullptr) {
    layout()->removeWidget(body_);
    body_->hide();
    body_->setParent(nullptr);
    body_->deleteLater();
    body_ = nullptr;
  }
  if (!wardrobe_) {
    hide();
    return;
  }
  Wardrobe& wardrobe = *wardrobe_;
  const std::optional<Editor>& opened = wardrobe.editor();
  if (!opened.has_value()) {
    hide();
    return;
  }
  const Editor& editor = opened.value();
  const kit::Body colours = kit::body();
  // Handlers run long after this call, when the wardrobe may be gone, so each tests this pointer
  // first.
  QPointer<Wardrobe> weak(wardrobe_);

  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(static_cast<int>(kit::rem(0.75f)));
  column->addWidget(kit::text_label(i18n::text("wardrobe-edit-title"), kit::ui_font(kit::rem(1.0f), 500), colours.ink));
  // The text for the account's own look also stands in when the edited skin is no longer in the
  // library.
  std::string subject(i18n::text("wardrobe-editor-current"));
  if (editor.skin.has_value()) {
    const auto& library = wardrobe.library();
    const auto skin = std::ranges::find(library, editor.skin.value(), &LibrarySkin::id);
    if (skin != library.end()) subject = skin->name;
  }
  auto* what = kit::text_label(subject, kit::ui_font(kit::rem(0.8125f)), colours.muted);
  what->setObjectName(QStringLiteral("wardrobe-editor-subject"));
  column->addWidget(what);

  // The texture: the replace key and the chosen file's name.
  column->addWidget(caption(i18n::text("wardrobe-editor-texture")));
  auto* texture_row = new QHBoxLayout;
  texture_row->setSpacing(8);
  auto* replace = new key::KeyButton(
      key::KeySpec("wardrobe-editor-replace")
          .label(i18n::text("wardrobe-editor-replace"))
          .size(key::KeySize::Small)
          .disabled(wardrobe.busy())
          .on_click(kit::pick_path_into(panels_, i18n::text("account-skin-pick-picture"), false, QPointer<QWidget>(this),
                                        [weak](const std::filesystem::path& chosen) {
                                          // The editor may have been closed while the file panel
                                          // was open, in which case the picked path is dropped.
                                          if (weak && weak->editor()) weak->selected_replacement(chosen);
                                        })));
  texture_row->addWidget(replace);
  if (const auto& texture = editor.chosen.texture; texture.has_value()) {
    auto* name = kit::text_label(texture.value().filename().string(), kit::ui_font(kit::rem(0.75f)), colours.ink);
    name->setObjectName(QStringLiteral("wardrobe-editor-file"));
    name->setMinimumWidth(24);
    // Ignoring the name's own width lets a long file name be cut off instead of widening the
    // editor.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texture_row->addWidget(name, 1);
  } else {
    texture_row->addStretch(1);
  }
  column->addLayout(texture_row);

  // The arms.
  column->addWidget(caption(i18n::text("wardrobe-editor-arms")));
  // The order of the labels is the meaning of the index: 0 is Wide and 1 is Slim, both in the
  // selection and in the handler.
  auto* model = new controls::Segments(controls::SegmentsSpec{
      .id = "wardrobe-editor-model",
      .labels = {std::string(i18n::text("account-skin-model-classic")), std::string(i18n::text("account-skin-model-slim"))},
      .selected = editor.chosen.model == SkinModel::Slim ? 1u : 0u,
      .handler =
          [weak](std::size_t index) {
            if (weak) weak->choose_editor_model(index == 1 ? SkinModel::Slim : SkinModel::Wide);
          },
      .wrap = false});
  column->addWidget(model, 0, Qt::AlignLeft);

  // The capes of a Microsoft account's profile.
  if (wardrobe.online()) {
    column->addWidget(caption(i18n::text("wardrobe-editor-cape")));
    auto* capes = new QHBoxLayout;
    capes->setSpacing(8);
    // Builds one handler for each chip and copies the cape into it, since the values in the loop
    // below end with each pass.
    auto choose = [weak](const PairedCape& cape) {
      return [weak, cape] {
        if (weak) weak->choose_editor_cape(cape);
      };
    };
    // Only a hidden cape frames this chip. A choice of keep matches neither this chip nor a
    // cape's, so no chip is framed.
    capes->addWidget(new CapeChip("wardrobe-editor-no-cape", std::string(i18n::text("wardrobe-no-cape")), std::nullopt,
                                  true, editor.chosen.cape == PairedCape::hidden(), choose(PairedCape::hidden())));
    if (const std::optional<MojangProfile>& profile = wardrobe.profile(); profile.has_value()) {
      for (const auto& cape : profile.value().capes) {
        std::optional<QImage> picture;
        // A missing picture leaves the optional empty, and the cape can still be chosen by its
        // name.
        if (const auto found = wardrobe.cape_pictures().find(cape.id); found != wardrobe.cape_pictures().end()) {
          picture = found->second;
        }
        const PairedCape value = PairedCape::cape(cape.id);
        capes->addWidget(new CapeChip("wardrobe-editor-cape-" + cape.id, cape.alias, std::move(picture), false,
                                      editor.chosen.cape == value, choose(value)));
      }
    }
    capes->addStretch(1);
    column->addLayout(capes);
  }

  if (const std::optional<Failure>& failure = wardrobe.failure(); failure.has_value()) {
    auto* sentence = kit::text_label(failure.value().message, kit::ui_font(kit::rem(0.8125f)), colours.danger_text);
    sentence->setObjectName(QStringLiteral("wardrobe-editor-failure"));
    sentence->setWordWrap(true);
    column->addWidget(sentence);
    column->addWidget(new key::KeyButton(kit::technical("wardrobe-editor-technical", failure.value().technical, this)), 0,
                      Qt::AlignLeft);
  }

  // The keys.
  auto* keys = new QHBoxLayout;
  keys->setSpacing(8);
  keys->addWidget(new key::KeyButton(kit::ghost("wardrobe-editor-cancel", i18n::text("common-cancel"), [weak] {
    if (weak) weak->close_editor();
  })));
  keys->addStretch(1);
  // Makes a key from an optional action. Without an action the key is disabled and has no click
  // handler. The action is copied in when the key is built, which stays current because each edit
  // emits changed and so rebuilds the keys.
  auto draft = [&](const char* id, std::string_view label, std::optional<WardrobeAction> action, bool strong) {
    key::KeySpec spec = key::KeySpec(id).label(label).size(key::KeySize::Small);
    spec.is_disabled = !action || wardrobe.busy();
    if (strong) spec.face_kind = key::KeyFace::Orange;
    if (action) {
      spec.click = [weak, action = action.value(), this] {
        if (weak) weak->request(action, window());
      };
    }
    return new key::KeyButton(std::move(spec));
  };
  // While a retry waits, editor_action returns nothing, so this is the only one of the action keys
  // that can be enabled.
  if (const std::optional<WardrobeAction>& retry = wardrobe.retry(); retry.has_value()) {
    keys->addWidget(draft("wardrobe-editor-retry-cape", i18n::text("wardrobe-retry-cape"), retry.value(), false));
  }
  // The own look has no library entry, so it gets no save key.
  if (editor.skin) {
    keys->addWidget(draft("wardrobe-editor-save", i18n::text("wardrobe-editor-save"), wardrobe.editor_action(false), false));
  }
  keys->addWidget(draft("wardrobe-editor-apply", i18n::text("wardrobe-editor-apply"), wardrobe.editor_action(true), true));
  column->addLayout(keys);

  // The cast holds because the constructor gave this view a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addWidget(body_);
  // Undoes the hide() of an earlier refresh that found no open editor.
  show();
}

}  // namespace tervane_ui::wardrobe
