// The start-up benchmark's reference: a bare Qt Widgets program that opens one window of the
// main window's size and exits once it has been painted. It registers the typeface files the
// program embeds and shows a heading and a line of text in the program's language, so both
// start with the same fonts (a Chinese line loads the same CJK faces the program's does).
//
//   tervane_bare_window [--family NAME]… [--title TEXT] [--text TEXT]
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <string_view>

#include "tervane_app/review/first_paint.hpp"

namespace {

class Window final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList families;
  QString title;
  QString text;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const QString value = QString::fromUtf8(argv[i + 1]);
    if (name == "--family") families << value;
    if (name == "--title") title = value;
    if (name == "--text") text = value;
  }
  const QDir faces(QStringLiteral(TERVANE_UI_FONT_DIR));
  for (const QString& name : faces.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(faces.filePath(name));
  }
  if (!families.isEmpty()) {
    QFont font = QApplication::font();
    font.setFamilies(families);
    font.setPixelSize(16);
    QApplication::setFont(font);
  }
  Window window;
  window.resize(1080, 720);
  auto* layout = new QVBoxLayout(&window);
  if (!title.isEmpty()) {
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setPixelSize(32);
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
  }
  if (!text.isEmpty()) layout->addWidget(new QLabel(text));
  layout->addStretch(1);
  // Reported as the program's probe reports its frame.
  new tervane_app::review::FirstPaint(&window, tervane_app::review::report_first_frame_and_quit,
                                      tervane_app::review::FirstPaint::Order::AtOnce);
  window.show();
  return app.exec();
}
