/*
 * Turns a failure to open the data folder into a small modal window. The failure's kind is first
 * reduced to one of two refusals, which then picks the message text in the current language, and
 * the finished strings are laid out in a dialog. Each stage takes only the result of the one
 * before, so the first two can be used without any window. Only the last stage blocks, until the
 * dialog is closed.
 */
#include "tervane_app/refusal.hpp"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "tervane_core/display.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/qt_text.hpp"

namespace tervane_app::refusal {

using tervane_ui::qs;

Refusal of_open_failure(const std::filesystem::path& folder, tervane_core::ServiceError::Kind kind,
                        std::string technical) {
  using K = tervane_core::ServiceError::Kind;
  // Only DataInUse tells the player to look for another launcher; every other error kind falls
  // back to CannotOpen, with the technical sentence carrying the difference.
  return Refusal{.kind = kind == K::DataInUse ? Kind::InUse : Kind::CannotOpen,
                 .folder = folder,
                 .technical = std::move(technical)};
}

Words words(const Refusal& refusal) {
  const auto& texts = tervane_ui::i18n::current_loader();
  const std::string folder = tervane_core::display(refusal.folder);
  return Words{
      .title = texts.format("startup-refused-title"),
      .message = texts.format(refusal.kind == Kind::InUse ? "startup-folder-in-use" : "startup-folder-unusable",
                              {{"folder", folder}}),
      .technical = refusal.technical,
      .close = texts.format("common-close"),
  };
}

std::unique_ptr<QDialog> window(const Words& words) {
  auto dialog = std::make_unique<QDialog>();
  dialog->setObjectName(QStringLiteral("startup-refusal"));
  dialog->setWindowTitle(qs(words.title));
  // Labels and layouts are made without a parent; this layout hands them to the dialog, so the
  // returned pointer owns the whole tree.
  auto* column = new QVBoxLayout(dialog.get());
  column->setContentsMargins(20, 18, 20, 16);
  column->setSpacing(12);
  auto* title = new QLabel(qs(words.title));
  title->setObjectName(QStringLiteral("startup-refusal-title"));
  QFont heading = title->font();
  heading.setBold(true);
  heading.setPointSizeF(heading.pointSizeF() * 1.15);
  title->setFont(heading);
  column->addWidget(title);
  auto* message = new QLabel(qs(words.message));
  message->setObjectName(QStringLiteral("startup-refusal-message"));
  message->setTextFormat(Qt::PlainText);  // a folder's name is never markup
  message->setWordWrap(true);
  column->addWidget(message);
  // An empty sentence adds no label, so a lookup of "startup-refusal-technical" then finds
  // nothing.
  if (!words.technical.empty()) {
    auto* technical = new QLabel(qs(words.technical));
    technical->setObjectName(QStringLiteral("startup-refusal-technical"));
    technical->setTextFormat(Qt::PlainText);
    technical->setWordWrap(true);
    technical->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = technical->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    technical->setFont(small);
    technical->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(technical);
  }
  auto* keys = new QHBoxLayout;
  keys->addStretch(1);
  auto* close = new QPushButton(qs(words.close));
  close->setObjectName(QStringLiteral("startup-refusal-close"));
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, dialog.get(), &QDialog::accept);
  keys->addWidget(close);
  column->addLayout(keys);
  // Wrapped lines need the height their width gives them, which a size hint does not tell.
  constexpr int width = 440;
  const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
  // The larger of the two heights wins, so the fixed size never goes below the layout's minimum.
  dialog->setFixedSize(width, std::max(height, column->totalMinimumSize().height()));
  return dialog;
}

void show(const Refusal& refusal) {
  const QString platform = QGuiApplication::platformName();
  // This must come before exec(), which would otherwise wait for a click that cannot come.
  if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) return;
  auto dialog = window(words(refusal));
  dialog->exec();
}

}  // namespace tervane_app::refusal
