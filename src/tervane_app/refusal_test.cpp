/*
 * Checks the start-up refusal from real failures to the finished window. The first test provokes
 * both failures through the backend, converts them and compares the words in two languages. The
 * second builds the window from fixed words, without a backend, and closes it through its key. The
 * last one compares nothing with a reference: it writes pictures for a person to look at, and runs
 * only when an environment variable names a folder. Language and tone are shared by the whole
 * process, so that test sets both again at its end.
 */
#include "tervane_app/refusal.hpp"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tervane_app/backend.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_transfer/file_transport.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"

namespace tervane_app::refusal {
namespace {

namespace fs = std::filesystem;
using tervane_ui::i18n::Language;

// Opens the data folder with a transport for files only, so the refusals are reached without a
// network.
std::expected<backend::Backend, tervane_core::ServiceError> open_at(const fs::path& root) {
  return backend::Backend::open_service(root, {.transport = std::make_shared<tervane_transfer::FileTransport>()});
}

// The refusals the core gives: a folder another launcher holds, and one that cannot be made.
TEST(StartupRefusal, TellsAFolderInUseFromOneThatCannotBeOpenedInBothLanguages) {
  tervane_ui::testing::test_app();
  tervane_testkit::TempDir dir;
  const fs::path root = dir.path() / "data";
  // This backend has to stay alive while the second one opens: it is what holds the folder, and
  // the second open is expected to fail because of it.
  auto first = open_at(root);
  ASSERT_TRUE(first) << first.error().message();
  auto second = open_at(root);
  ASSERT_FALSE(second);
  const Refusal in_use = of_open_failure(root, second.error().kind(), second.error().message());
  EXPECT_EQ(in_use.kind, Kind::InUse);

  // An empty file stands where a parent folder would be needed, so "blocker/data" cannot be
  // created. This fails whatever rights the user running the test has, unlike a folder made
  // read-only.
  dir.write("blocker", "");
  const fs::path blocked = dir.path() / "blocker" / "data";
  auto unusable = open_at(blocked);
  ASSERT_FALSE(unusable);
  const Refusal cannot = of_open_failure(blocked, unusable.error().kind(), unusable.error().message());
  EXPECT_EQ(cannot.kind, Kind::CannotOpen);

  // The refusals were made before a language was chosen. They hold no translated text, so the same
  // two objects serve both languages.
  tervane_ui::i18n::apply_language(Language::English, {});
  const Words english = words(in_use);
  EXPECT_EQ(english.title, "Tervanex can't start");
  EXPECT_EQ(english.message, "Another Tervanex is using the data folder " + root.string() +
                                 ". Close it, then start Tervanex again.");
  EXPECT_EQ(english.technical, second.error().message());  // the core's sentence stays for the details
  EXPECT_EQ(english.close, "Close");
  EXPECT_NE(words(cannot).message.find("can't open its data folder " + blocked.string()), std::string::npos);

  tervane_ui::i18n::apply_language(Language::SimplifiedChinese, {});
  EXPECT_EQ(words(in_use).title, "Tervanex 无法启动");
  EXPECT_NE(words(in_use).message.find("另一个 Tervanex 正在使用数据文件夹 " + root.string()), std::string::npos);
  EXPECT_NE(words(cannot).message.find("无法打开数据文件夹 " + blocked.string()), std::string::npos);
  EXPECT_EQ(words(cannot).technical, unusable.error().message());
}

TEST(StartupRefusal, TheWindowSaysItAsPlainTextAndItsKeyClosesIt) {
  tervane_ui::testing::test_app();
  // The folder name contains markup. If a label read it as rich text, the tags would vanish from
  // what the player sees.
  const Words said{.title = "Tervanex can't start",
                   .message = "Another Tervanex is using the data folder /home/<b>me</b>.",
                   .technical = "launcher data at /home/<b>me</b> is already in use",
                   .close = "Close"};
  auto shown = window(said);
  EXPECT_EQ(shown->windowTitle().toStdString(), said.title);
  const auto* message = shown->findChild<QLabel*>("startup-refusal-message");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->textFormat(), Qt::PlainText);
  EXPECT_EQ(message->text().toStdString(), said.message);
  EXPECT_EQ(shown->findChild<QLabel*>("startup-refusal-technical")->text().toStdString(), said.technical);
  // Showing the window runs its layout; before that the label's width and height are not the ones
  // the player would see.
  shown->show();
  // Every line fits: the wrapped message gets the height its width needs.
  EXPECT_GE(message->height(), message->heightForWidth(message->width()));
  shown->findChild<QPushButton*>("startup-refusal-close")->click();
  // Accepted shows that the key went through accept(), as a window closed by other means would
  // report Rejected.
  EXPECT_EQ(shown->result(), QDialog::Accepted);
  EXPECT_FALSE(shown->isVisible());
}

// TERVANE_REFUSAL_REVIEW=FOLDER writes the window for both refusals, both languages and both tones.
TEST(StartupRefusalReview, WritesTheWindows) {
  const char* folder = std::getenv("TERVANE_REFUSAL_REVIEW");
  // GTEST_SKIP also returns from the test, so an ordinary run never reads the null folder below.
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_REFUSAL_REVIEW names no folder";
  tervane_ui::testing::test_app();
  // These refusals are written by hand, so the pictures show the same paths and sentences on every
  // machine.
  const Refusal cases[] = {
      {.kind = Kind::InUse,
       .folder = "/home/player/.local/share/Tervanex",
       .technical = "launcher data at /home/player/.local/share/Tervanex is already in use; close the other "
                    "launcher and retry"},
      {.kind = Kind::CannotOpen,
       .folder = "/media/usb/Tervanex",
       .technical = "could not create /media/usb/Tervanex/locks: Read-only file system"},
  };
  for (const auto tone : {tervane_ui::theme::spec::Tone::Light, tervane_ui::theme::spec::Tone::Dark}) {
    tervane_ui::testing::use_tone(tone);
    for (const auto language : {Language::English, Language::SimplifiedChinese}) {
      tervane_ui::i18n::apply_language(language, {});
      for (const auto& refused : cases) {
        auto shown = window(words(refused));
        shown->setPalette(QApplication::palette());
        shown->show();
        // Pending events are handled before the grab, so the layout and palette changes are in the
        // picture.
        QCoreApplication::processEvents();
        // Two tones, two languages and two refusals give eight files, for example
        // "refusal-in-use-en-dark.png".
        const std::string name = std::string(refused.kind == Kind::InUse ? "in-use" : "cannot-open") + "-" +
                                 (language == Language::English ? "en" : "zh") + "-" +
                                 (tone == tervane_ui::theme::spec::Tone::Dark ? "dark" : "light") + ".png";
        EXPECT_TRUE(shown->grab().save(QString::fromStdString((fs::path(folder) / ("refusal-" + name)).string())));
      }
    }
  }
  tervane_ui::testing::use_tone(tervane_ui::theme::spec::Tone::Light);
  tervane_ui::i18n::apply_language(Language::SimplifiedChinese, {});
}

}  // namespace
}  // namespace tervane_app::refusal
