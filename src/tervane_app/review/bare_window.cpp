// The start-up benchmark's reference: a bare Qt Widgets program that opens one window of the
// main window's size and exits once it has been painted. It registers the typeface files the
// program embeds, so both start with the same fonts.
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class Window final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!painted_) {
      painted_ = true;
      QTimer::singleShot(0, [] {
        std::fputs("first-frame\n", stdout);  // the start-up benchmark times this line
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QDir faces(QStringLiteral(TERVANE_UI_FONT_DIR));
  for (const QString& name : faces.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files)) {
    QFontDatabase::addApplicationFont(faces.filePath(name));
  }
  Window window;
  window.resize(1080, 720);
  window.show();
  return app.exec();
}
