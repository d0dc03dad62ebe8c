/*
 * Gives two kinds of install error a toast of their own and builds the dialog that shows an
 * error's technical text. `install_outcome` asks `install_failure` first and falls back to its
 * general error toast when nothing comes back. The dialog is filled from top to bottom with a
 * title, a height-limited scroll area and a row of two keys, and only the finished panel goes to
 * the overlay root. The keys are clicked long after the call has returned, so their handlers hold
 * a copy of the text and a guarded pointer.
 */
#include "tervane_ui/toast/outcome.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_ui::toast {
namespace detail {

std::optional<Toast> install_failure(const tervane_core::ServiceError& error) {
  using Kind = tervane_core::ServiceError::Kind;
  // The error's detail holds the catalogue name here, so the same kind for Modrinth falls through
  // to the caller's general toast.
  if (error.is(Kind::UnreadableIds) && error.detail() == "CurseForge") {
    return Toast::error(std::string(i18n::text("discover-needs-curseforge")));
  }
  if (error.is(Kind::ManualDownload)) {
    Toast toast = Toast::error(i18n::current_loader().format("discover-manual-download", {{"file", error.detail()}}));
    // `link` works only on an rvalue, so the named toast is moved in and assigned back. Without a
    // page the toast keeps its sentence but gets no link.
    if (error.page()) toast = std::move(toast).link(i18n::text("discover-open-download-page"), *error.page());
    return toast;
  }
  return std::nullopt;
}

}  // namespace detail

namespace {

// The dialog frame: an opaque panel with a hairline edge.
class DialogPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    kit::Body b = kit::body();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kit::qcolor(b.hairline), 1));
    // A panel surface with alpha 0 counts as not set; the body's panel colour over the page colour
    // of the same tone takes its place.
    p.setBrush(kit::qcolor(kit::context().component.colors.panel_surface.a > 0
                               ? kit::context().component.colors.panel_surface
                               : theme::spec::over(b.panel, kit::Body::of(b.tone).page)));
    // The half-pixel inset centres the 1 px pen on whole pixels and keeps it inside the widget: at
    // 520 px wide the edge runs from 0.5 to 519.5.
    p.drawPath(kit::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8));
  }
};

}  // namespace

void technical_dialog(std::string detail, QWidget* window) {
  kit::OverlayRoot* root = kit::OverlayRoot::of(window);
  if (root == nullptr) return;
  kit::Body b = kit::body();

  auto* panel = new DialogPanel;
  panel->setObjectName(QStringLiteral("technical-dialog"));
  panel->setFixedWidth(520);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(14);

  auto* title = new QLabel(qs(i18n::text("common-technical-details")));
  title->setFont(kit::ui_font(kit::rem(1.0f), 600));
  title->setStyleSheet(kit::colour_rule(b.ink));
  column->addWidget(title);

  auto* text = new QLabel(qs(detail));
  text->setObjectName(QStringLiteral("technical-detail"));
  text->setTextFormat(Qt::PlainText);  // an error's own text, never markup
  text->setFont(kit::mono_font(kit::rem(0.75f)));
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  text->setWordWrap(true);
  text->setStyleSheet(
      QStringLiteral("color: %1; background: transparent").arg(kit::qcolor(b.muted).name(QColor::HexArgb)));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("technical-scroll"));
  scroll->setWidget(text);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("background: transparent"));
  scroll->setMaximumHeight(280);
  // Measured once the font and word wrap are set, because both decide the height. The width is 468
  // px. A text 15 px high gets a 20 px box, one of 900 px gets 280 and scrolls.
  int wanted = text->heightForWidth(520 - 40 - 12);
  scroll->setFixedHeight(std::clamp(wanted, 20, 280));
  column->addWidget(scroll);

  auto* footer = new QHBoxLayout;
  // Each key brings its own margin, so the two that meet between the keys are taken off the
  // spacing.
  footer->setSpacing(static_cast<int>(kit::rem(0.5f)) - 2 * key::KeyButton::margins.left());
  footer->addStretch(1);
  using key::KeyFace;
  using key::KeySpec;
  auto* copy = new key::KeyButton(
      KeySpec("technical-copy").label(i18n::text("common-copy")).kind(KeyFace::White).on_click([detail] {
        copy_text(detail);
      }));
  // Turns null if the root is destroyed first, which makes a late click on the close key do
  // nothing.
  QPointer<kit::OverlayRoot> weak(root);
  auto* close = new key::KeyButton(
      KeySpec("technical-close").label(i18n::text("common-close")).kind(KeyFace::Orange).on_click([weak] {
        if (weak) weak->close_dialog();
      }));
  footer->addWidget(copy);
  footer->addWidget(close);
  column->addLayout(footer);

  root->open_dialog(panel);
}

}  // namespace tervane_ui::toast
