// The content tab's widgets offscreen: the switch dialog follows the page's dialog state, and,
// when TERVANE_CONTENT_REVIEW names a folder, the tab and the dialog are written as pictures in
// both tones (a development aid: the pictures stay out of the repository).
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/instance_detail/content/model.hpp"
#include "tervane_ui/instance_detail/content/panel.hpp"
#include "tervane_ui/instance_detail/content/rows_view.hpp"
#include "tervane_ui/instance_detail/content/switch_dialog.hpp"
#include "tervane_ui/instance_detail/page_widget.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/handlers.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/kit/style.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/test_tone.hpp"
#include "tervane_ui/theme/look.hpp"
#include "tervane_ui/theme/qt_theme.hpp"
#include "tervane_ui/theme/tokens.hpp"
#include "tervane_ui/toast/toast.hpp"

// The check cannot see that a failed ASSERT ends the test before an optional is read.
// NOLINTBEGIN(bugprone-unchecked-optional-access)
namespace tervane_ui::instance_detail::content {
namespace content_widgets_test {
namespace {

using tervane_core::content::installed::ContentEntry;
using tervane_core::content::installed::ContentList;
using tervane_core::content::installed::sources::ContentSource;

ContentEntry entry(const std::string& file, const std::string& title, const std::string& author, bool update) {
  ContentEntry out;
  out.item.file_name = file;
  out.item.name = std::string(bare_name(file));
  out.item.enabled = !file.ends_with(".disabled");
  if (!title.empty()) {
    out.source = ContentSource{.source = "modrinth", .source_name = "Modrinth", .project_id = "p-" + title,
                               .slug = title, .title = title, .version_id = "v1", .version_number = "0.5.8",
                               .page_url = "https://modrinth.example/mod/x", .author = author};
  }
  if (update) {
    out.update = tervane_core::content::Version{};
    out.update->id = "v2";
    out.update->number = "0.6.0";
  }
  return out;
}

std::vector<tervane_core::content::Version> versions() {
  std::vector<tervane_core::content::Version> out;
  for (const auto& [id, number, game, channel] :
       std::vector<std::tuple<std::string, std::string, std::string, int>>{
           {"v2", "0.6.0", "1.20.1", 2}, {"v1b", "0.6.0-beta.2", "1.20.1", 1}, {"v1", "0.5.8", "1.20.1", 2},
           {"v0", "0.5.0", "1.19.2", 2}}) {
    tervane_core::content::Version v;
    v.id = id;
    v.number = number;
    v.game_versions = {game, "1.20.2"};
    v.loaders = {"fabric", "quilt"};
    v.published = "2024-05-01T10:00:00Z";
    v.channel = static_cast<tervane_core::content::ReleaseChannel>(channel);
    if (id == "v2") v.changelog = "## 0.6.0\n\n- Faster chunk meshing\n- Fixed a **crash** with [Iris](https://example.org)";
    out.push_back(std::move(v));
  }
  return out;
}

class ContentWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    window_.resize(1120, 860);
    root_ = new kit::OverlayRoot(&window_);
    tervane_core::game_page::PageRecord record;
    record.record.id = "pack";
    record.record.name = "Fabulous";
    record.record.game_version = "1.20.1";
    record.record.loader = tervane_core::instances::Loader::Fabric;
    page_.loaded(record);
    page_.open_tab(static_cast<std::size_t>(Tab::Content), &window_);
    page_.arrived(arrived::Content{
        .list = ContentList{.entries = {entry("sodium-0.5.8.jar", "Sodium", "jellysquid3", true),
                                        entry("lithium.jar", "Lithium", "", false),
                                        entry("iris.jar.disabled", "Iris Shaders", "coderbot", false),
                                        entry("local-tweaks.jar", "", "", false)},
                            .failures = {},
                            .partial = false},
        .kind = 1});
    page_.set_pending_downloads({{.title = "OptiFine", .file_name = "OptiFine_1.20.1.jar", .path = "mods/OptiFine_1.20.1.jar",
                                  .sha1 = "ab", .size = 1, .page = "https://optifine.example/downloads"},
                                 {.title = "", .file_name = "extra.zip", .path = "", .sha1 = {}, .size = 1, .page = {}}});
  }

  // The page shown in the window with `list` as its mods, settled.
  InstanceDetailPage* show_list(const ContentList& list) {
    page_.arrived(arrived::Content{.list = list, .kind = 1});
    auto* widget = new InstanceDetailPage(page_, nullptr, &window_);
    widget->resize(window_.size());
    window_.show();
    widget->show();
    widget->refresh();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    return widget;
  }
  static ContentRows* rows_of(const QWidget* widget) {
    auto* tab = static_cast<ContentTab*>(widget->findChild<QWidget*>("content-tab"));
    return tab == nullptr ? nullptr : tab->rows();
  }

  bool app_ = (testing::test_app(), true);  // before any widget
  QWidget window_;
  kit::OverlayRoot* root_ = nullptr;
  std::vector<InstanceIntent> sent_;
  InstanceDetailView page_{"pack", [this](InstanceIntent intent, QWidget*) { sent_.push_back(std::move(intent)); }};
};

TEST_F(ContentWidgets, TheDialogFollowsThePageState) {
  ASSERT_TRUE(page_.open_switch(page_.content(1)->value().entries[0], true, &window_));
  ASSERT_TRUE(open_switch_dialog(page_, &window_));
  ASSERT_NE(root_->dialog(), nullptr);
  page_.versions_arrived("p-Sodium", versions());
  QCoreApplication::processEvents();
  auto* commit = root_->dialog()->findChild<key::KeyButton*>("switch-commit");
  ASSERT_NE(commit, nullptr);
  EXPECT_FALSE(commit->spec().is_disabled);
  commit->spec().click();
  EXPECT_TRUE(commit->spec().is_busy);
  page_.operated(Operated{.message = "", .reload = {}, .failure = std::string("disk full"), .cause = intent_index<intent::SwitchVersion>});
  QCoreApplication::processEvents();
  ASSERT_NE(root_->dialog(), nullptr);  // a failed switch stays open
  EXPECT_FALSE(commit->spec().is_busy);
  commit->spec().click();
  page_.operated(Operated{.message = "", .reload = {}, .failure = {}, .cause = intent_index<intent::SwitchVersion>});
  QCoreApplication::processEvents();
  EXPECT_EQ(page_.version_switch(), nullptr);
  EXPECT_EQ(root_->dialog(), nullptr);
}

// A source's version number, loaders and game versions, and a failure's words, are shown as
// written: a label that guesses markup would read "<b>" as bold.
TEST_F(ContentWidgets, TheDialogShowsTheSourcesWordsAsWritten) {
  ASSERT_TRUE(page_.open_switch(page_.content(1)->value().entries[0], true, &window_));
  ASSERT_TRUE(open_switch_dialog(page_, &window_));
  ASSERT_NE(root_->dialog(), nullptr);
  auto list = versions();
  list[0].number = "<b>0.6.0</b>";
  list[0].loaders = {"<i>fabric</i>"};
  page_.versions_arrived("p-Sodium", std::move(list));
  QCoreApplication::processEvents();
  root_->dialog()->findChild<key::KeyButton*>("switch-commit")->spec().click();
  page_.operated(Operated{.message = "",
                          .reload = {},
                          .failure = std::string("<b>403</b> from the source"),
                          .cause = intent_index<intent::SwitchVersion>});
  QCoreApplication::processEvents();
  std::set<std::string> shown;
  for (const QLabel* label : root_->dialog()->findChildren<QLabel*>()) {
    if (label->isHidden() || !label->text().contains(QStringLiteral("<"))) continue;
    shown.insert(label->text().toStdString());
    EXPECT_TRUE(label->textFormat() == Qt::PlainText ||
                (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        << label->text().toStdString();
  }
  EXPECT_EQ(shown.size(), 3u);  // the heading, the version's facts and the failure
  page_.close_switch();
}

// A version list that could not be read says so in the list area and keeps its own words behind
// the technical-details key.
TEST_F(ContentWidgets, AFailedVersionListShowsItsWordsBehindTheTechnicalKey) {
  ASSERT_TRUE(page_.open_switch(page_.content(1)->value().entries[0], true, &window_));
  ASSERT_TRUE(open_switch_dialog(page_, &window_));
  ASSERT_NE(root_->dialog(), nullptr);
  auto* technical = root_->dialog()->findChild<key::KeyButton*>("switch-technical");
  ASSERT_NE(technical, nullptr);
  EXPECT_TRUE(technical->isHidden());  // still reading
  page_.versions_arrived("p-Sodium", std::unexpected(std::string("modrinth answered 503")));
  QCoreApplication::processEvents();
  EXPECT_FALSE(technical->isHidden());
  for (const QLabel* label : root_->dialog()->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains(QStringLiteral("503"))) << label->text().toStdString();
  }
  page_.close_switch();
}

// A recognised title opens its project (by slug, else by project id); the more menu reveals
// every file and copies the page address of a file whose source has one.
TEST_F(ContentWidgets, TitlesOpenTheirProjectAndTheMoreMenuRevealsOrCopiesTheLink) {
  i18n::apply_language(i18n::Language::English);
  auto list = page_.content(1)->value();
  list.entries[1].source->slug.clear();  // Lithium: known by its project id only
  list.entries[1].source->page_url.clear();
  page_.arrived(arrived::Content{.list = list, .kind = 1});
  auto* widget = new InstanceDetailPage(page_, nullptr, &window_);
  widget->resize(window_.size());
  window_.show();
  widget->show();
  widget->refresh();
  QCoreApplication::processEvents();
  sent_.clear();  // the section loads of showing the tab

  auto* tab = static_cast<ContentTab*>(widget->findChild<QWidget*>("content-tab"));
  ASSERT_NE(tab, nullptr);
  ContentRows* rows = tab->rows();
  // Clicks land where the row paints the part, and go through the list's own hit test.
  auto click = [&](std::size_t row, RowPart part) {
    const QRect box = rows->part_rect(row, part);
    if (box.isEmpty()) return false;
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, box.center());
    return true;
  };
  ASSERT_TRUE(click(0, RowPart::Title));
  ASSERT_TRUE(click(1, RowPart::Title));
  EXPECT_FALSE(click(3, RowPart::Title));  // a local file's title is plain text
  ASSERT_EQ(sent_.size(), 2u);
  const auto* sodium = std::get_if<intent::OpenProject>(&sent_[0]);
  const auto* lithium = std::get_if<intent::OpenProject>(&sent_[1]);
  ASSERT_TRUE(sodium && lithium);
  EXPECT_EQ(sodium->source, "modrinth");
  EXPECT_EQ(sodium->project, "Sodium");
  EXPECT_EQ(sodium->kind, 1);
  EXPECT_EQ(lithium->project, "p-Lithium");

  auto menu_of = [&](std::size_t i) {
    EXPECT_TRUE(click(i, RowPart::More)) << i;
    QMenu* menu = rows->open_menu();
    EXPECT_NE(menu, nullptr) << i;
    std::vector<std::string> labels;
    if (menu == nullptr) return std::make_pair(menu, labels);
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) labels.push_back(action->text().toStdString());
    }
    return std::make_pair(menu, labels);
  };
  auto close = [](QMenu* menu) {
    if (menu != nullptr) menu->close();
    QCoreApplication::processEvents();
  };
  using Labels = std::vector<std::string>;
  for (std::size_t row : {1u, 3u}) {  // no page address; unrecognised
    auto [menu, labels] = menu_of(row);
    EXPECT_EQ(labels, (Labels{"Show in file manager"})) << row;
    close(menu);
  }
  auto [menu, labels] = menu_of(0);
  ASSERT_EQ(labels, (Labels{"Show in file manager", "Copy link"}));
  toast::posted().take_all();
  menu->actions()[1]->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://modrinth.example/mod/x"));
  ASSERT_EQ(toast::posted().toasts().size(), 1u);
  EXPECT_EQ(toast::posted().toasts()[0].message, "Link copied");
  menu->actions()[0]->trigger();
  ASSERT_EQ(sent_.size(), 3u);
  const auto* reveal = std::get_if<intent::RevealContent>(&sent_[2]);
  ASSERT_NE(reveal, nullptr);
  EXPECT_EQ(reveal->file, "sodium-0.5.8.jar");
  close(menu);
  delete widget;
  i18n::apply_language(i18n::Language::SimplifiedChinese);
}

// A refresh draws the tab again in place: the row the keyboard is on follows its file to its
// new place with its focused key, the list keeps the focus, and the search field keeps what is
// typed. Keys work from the keyboard; while the page is busy the row keys do nothing.
TEST_F(ContentWidgets, ARefreshKeepsRowsFocusAndTheTypedSearch) {
  auto* widget = new InstanceDetailPage(page_, nullptr, &window_);
  widget->resize(window_.size());
  window_.show();
  widget->show();
  widget->refresh();
  QCoreApplication::processEvents();
  auto* tab = static_cast<ContentTab*>(widget->findChild<QWidget*>("content-tab"));
  ASSERT_NE(tab, nullptr);
  ContentRows* rows = tab->rows();
  ASSERT_EQ(rows->keys().at(1), "1/lithium.jar");
  rows->setFocus(Qt::TabFocusReason);
  rows->focus_part(1, RowPart::Switch);

  // A re-read finds a new file that sorts first, and the player selects a row.
  auto list = page_.content(1)->value();
  list.entries.insert(list.entries.begin(), entry("aaa.jar", "", "", false));
  page_.arrived(arrived::Content{.list = list, .kind = 1});
  page_.toggle_selected("lithium.jar");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(widget->findChild<QWidget*>("content-tab"), tab);
  EXPECT_EQ(tab->rows(), rows);
  EXPECT_EQ(rows->keys(), (std::vector<std::string>{"1/aaa.jar", "1/sodium-0.5.8.jar", "1/lithium.jar",
                                                    "1/iris.jar.disabled", "1/local-tweaks.jar"}));
  EXPECT_EQ(rows->current_key(), "1/lithium.jar");
  EXPECT_EQ(rows->currentIndex().row(), 2);
  EXPECT_EQ(rows->focused_part(), RowPart::Switch);
  EXPECT_EQ(window_.focusWidget(), rows);
  EXPECT_EQ(rows->model()->index(2, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
  EXPECT_EQ(rows->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
  EXPECT_EQ(rows->model()->index(2, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Lithium"));
  ASSERT_NE(widget->findChild<QWidget*>("content-bulk-disable"), nullptr);

  // Space uses the focused key: the switch turns Lithium off. Left moves to the version key.
  sent_.clear();
  QTest::keyClick(rows, Qt::Key_Space);
  ASSERT_EQ(sent_.size(), 1u);
  const auto* off = std::get_if<intent::SetContentEnabled>(&sent_[0]);
  ASSERT_NE(off, nullptr);
  EXPECT_EQ(off->files, std::vector<std::string>{"lithium.jar"});
  EXPECT_FALSE(off->enable);
  QTest::keyClick(rows, Qt::Key_Left);
  EXPECT_EQ(rows->focused_part(), RowPart::Version);

  // The write is running: the version, switch and delete keys do nothing, by key or pointer.
  ASSERT_TRUE(page_.busy());
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  QTest::keyClick(rows, Qt::Key_Space);
  for (RowPart part : {RowPart::Version, RowPart::Switch, RowPart::Delete}) {
    EXPECT_FALSE(rows->usable(1, part));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->part_rect(1, part).center());
  }
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(rows->current_key(), "1/sodium-0.5.8.jar");  // a press moves the keyboard's row
  EXPECT_EQ(page_.version_switch(), nullptr);
  EXPECT_EQ(root_->dialog(), nullptr);

  auto* search = widget->findChild<QLineEdit*>("content-search");
  ASSERT_NE(search, nullptr);
  search->setFocus();
  QTest::keyClicks(search, "LITH");
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(widget->findChild<QLineEdit*>("content-search"), search);
  EXPECT_EQ(window_.focusWidget(), search);
  EXPECT_EQ(search->cursorPosition(), 4);
  EXPECT_EQ(page_.content_search(), "LITH");
  EXPECT_EQ(rows->keys(), std::vector<std::string>{"1/lithium.jar"});
  delete widget;
}

// A file switched off by the keyboard comes back from the re-read under its ".disabled" name: the
// keyboard stays on its row and switch, so a second Space switches that file back on.
TEST_F(ContentWidgets, TheKeyboardStaysOnAFileItSwitchedOff) {
  auto* widget = show_list(page_.content(1)->value());
  ContentRows* rows = rows_of(widget);
  ASSERT_NE(rows, nullptr);
  rows->setFocus(Qt::TabFocusReason);
  rows->focus_part(1, RowPart::Switch);
  sent_.clear();
  QTest::keyClick(rows, Qt::Key_Space);
  ASSERT_EQ(sent_.size(), 1u);
  page_.operated(Operated{.message = "", .reload = {Section::Mods}, .failure = {}, .cause = {}});
  auto list = page_.content(1)->value();
  list.entries[1].item.file_name = "lithium.jar.disabled";
  list.entries[1].item.enabled = false;
  page_.arrived(arrived::Content{.list = list, .kind = 1});
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(rows->current_key(), "1/lithium.jar.disabled");
  EXPECT_EQ(rows->focused_part(), RowPart::Switch);

  sent_.clear();
  QTest::keyClick(rows, Qt::Key_Space);
  ASSERT_EQ(sent_.size(), 1u);
  const auto* on = std::get_if<intent::SetContentEnabled>(&sent_[0]);
  ASSERT_NE(on, nullptr);
  EXPECT_EQ(on->files, std::vector<std::string>{"lithium.jar.disabled"});
  EXPECT_TRUE(on->enable);
  delete widget;
}

// The list paints the rows in sight only: a long list costs what a screenful does.
TEST_F(ContentWidgets, OnlyRowsInSightArePainted) {
  ContentList list;
  for (int i = 0; i < 400; ++i) list.entries.push_back(entry("mod-" + std::to_string(i) + ".jar", "Mod " + std::to_string(i), "", false));
  auto* widget = show_list(list);
  ContentRows* rows = rows_of(widget);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->keys().size(), 400u);
  // The tab fades in on the clock, and a repaint at the start of its entrance draws none of it.
  std::uint64_t painted = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto before = rows->painted_rows();
    window_.repaint();
    painted = rows->painted_rows() - before;
    return painted > 0;
  }));
  EXPECT_LE(painted, 20u);  // 860 px of window hold about a dozen rows
  delete widget;
}

// Each row shows its controls: the delete key's place is drawn, not left as the list's ground.
TEST_F(ContentWidgets, RowsDrawTheirControls) {
  ContentList list;
  list.entries.push_back(entry("sodium.jar", "Sodium", "", false));
  auto* widget = show_list(list);
  ContentRows* rows = rows_of(widget);
  ASSERT_NE(rows, nullptr);
  const QImage picture = rows->viewport()->grab().toImage();
  const int middle = rows->visualRect(rows->model()->index(0, 0)).center().y();
  std::set<QRgb> colours;
  for (int x = picture.width() - 1; x >= 0; --x) {
    if (rows->part_at(QPoint(x, middle)).second == RowPart::Delete) colours.insert(picture.pixel(x, middle));
  }
  EXPECT_GT(colours.size(), 2u);
  delete widget;
}

TEST_F(ContentWidgets, ReviewPictures) {
  const char* folder = std::getenv("TERVANE_CONTENT_REVIEW");
  if (folder == nullptr) GTEST_SKIP() << "TERVANE_CONTENT_REVIEW names no folder";
  const std::filesystem::path out(folder);
  std::filesystem::create_directories(out);
  for (auto tone : {theme::spec::Tone::Light, theme::spec::Tone::Dark}) {
    testing::use_tone(tone);
    const std::string suffix = tone == theme::spec::Tone::Dark ? "-dark.png" : "-light.png";
    page_.toggle_selected("lithium.jar");
    auto* widget = new InstanceDetailPage(page_, nullptr, &window_);
    widget->resize(window_.size());
    widget->show();  // made after the window was shown, in the second tone
    window_.show();
    widget->refresh();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(window_.grab().save(QString::fromStdString((out / ("content-tab" + suffix)).string()), "PNG"));
    page_.clear_selection();
    page_.open_switch(page_.content(1)->value().entries[0], true, &window_);
    open_switch_dialog(page_, &window_);
    page_.versions_arrived("p-Sodium", versions());
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(window_.grab().save(QString::fromStdString((out / ("content-switch" + suffix)).string()), "PNG"));
    page_.close_switch();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    delete widget;
  }
}

}  // namespace
}  // namespace content_widgets_test
}  // namespace tervane_ui::instance_detail::content
// NOLINTEND(bugprone-unchecked-optional-access)
