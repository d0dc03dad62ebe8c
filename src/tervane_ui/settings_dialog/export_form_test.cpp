/*
 * Checks three things: how toggling rows changes the paths a selection exports, how its fields
 * become a spec or a problem, and how the opened form reacts to either. The selection tests work
 * on the value from `sample()` without a window and look rows up by path. The form test types into
 * a real field, calls `confirm()` and collects what the callback receives. Each test calls
 * `test_app()` before anything else.
 */
#include "tervane_ui/settings_dialog/export_form.hpp"

#include <QLabel>
#include <QLineEdit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::settings_dialog {
namespace {

using Paths = std::vector<std::string>;

FileEntry file(std::string name) { return {.name = std::move(name), .size = 1, .modified = 0, .is_dir = false}; }
FileEntry folder(std::string name) { return {.name = std::move(name), .size = 0, .modified = 0, .is_dir = true}; }

// A game folder as the core lists it: "broken" could not be listed, ".fabric" is empty.
ExportSelection sample() {
  // A folder with no key in the map counts as one whose listing failed, while a key with an empty
  // vector is a listed folder that holds nothing.
  return ExportSelection("My Pack",
                         {folder("config"), folder("mods"), folder("logs"), file("options.txt"), folder(".fabric"),
                          folder("broken")},
                         {{"config", {file("a.json")}},
                          {"mods", {file("a.jar"), file("b.jar")}},
                          {"logs", {file("latest.log")}},
                          {".fabric", {}}});
}

std::size_t row_of(const ExportSelection& selection, const std::string& path) {
  for (std::size_t i = 0; i < selection.rows().size(); ++i) {
    if (selection.rows()[i].path == path) return i;
  }
  // A fatal assertion can't be used in a function that returns a value, so the failure is recorded
  // and the test goes on with row 0.
  ADD_FAILURE() << path << " is not offered";
  return 0;
}

TEST(ExportSelection, OffersListedFoldersAndNamesWholeFoldersWhenEveryEntryIsChosen) {
  testing::test_app();
  ExportSelection selection = sample();
  for (const auto& row : selection.rows()) EXPECT_FALSE(row.path.starts_with("broken")) << row.path;
  // Logs and hidden folders start left out.
  EXPECT_EQ(selection.chosen_paths(), (Paths{"config", "mods", "options.txt"}));

  struct Step {
    std::string toggled;
    Paths chosen;
  };
  // The steps build on each other, so their order matters. Dropping b.jar leaves one of two
  // entries, so "mods" gives way to "mods/a.jar"; toggling the partly chosen folder fills it, and
  // toggling it again empties it. "logs" holds a single entry, so choosing that one already names
  // the folder. ".fabric" has no entries and is chosen as itself.
  const std::vector<Step> steps = {
      {"mods/b.jar", {"config", "mods/a.jar", "options.txt"}},
      {"mods/a.jar", {"config", "options.txt"}},
      {"mods/b.jar", {"config", "mods/b.jar", "options.txt"}},
      {"mods", {"config", "mods", "options.txt"}},
      {"mods", {"config", "options.txt"}},
      {"logs/latest.log", {"config", "logs", "options.txt"}},
      {".fabric", {"config", "logs", "options.txt", ".fabric"}},
  };
  for (const auto& step : steps) {
    selection.toggle(row_of(selection, step.toggled));
    EXPECT_EQ(selection.chosen_paths(), step.chosen) << "after " << step.toggled;
  }
  const std::size_t mods = row_of(selection, "mods");
  // The steps above left "mods" empty, so this toggle makes a.jar its one chosen entry.
  selection.toggle(row_of(selection, "mods/a.jar"));
  EXPECT_EQ(selection.chosen_in(mods), 1u);
  EXPECT_FALSE(selection.shown(row_of(selection, "mods/a.jar")));
  selection.toggle_open(mods);
  EXPECT_TRUE(selection.shown(row_of(selection, "mods/a.jar")));
}

TEST(ExportSelection, TheSpecNeedsANameAndAVersionAndTrimsThem) {
  testing::test_app();
  ExportSelection selection = sample();
  // The version still has its default here, so the blank name is the only thing that can be
  // refused.
  selection.name = "  ";
  EXPECT_EQ(selection.spec().error(), std::string(i18n::text("export-name-missing")));
  selection.name = " Pack ";
  selection.version = "";
  EXPECT_EQ(selection.spec().error(), std::string(i18n::text("export-version-missing")));
  selection.version = " 2.1 ";
  selection.summary = "   ";
  selection.format = ExportFormat::Prism;
  auto spec = selection.spec();
  // Fatal, because reading through `spec` without a value would be undefined behaviour.
  ASSERT_TRUE(spec.has_value());
  EXPECT_EQ(spec->name, "Pack");
  EXPECT_EQ(spec->version, "2.1");
  EXPECT_FALSE(spec->summary.has_value());
  EXPECT_EQ(spec->format, ExportFormat::Prism);
  EXPECT_EQ(spec->paths, (Paths{"config", "mods", "options.txt"}));
}

TEST(ExportFormView, AProblemKeepsTheFormOpenAndAGoodSpecIsSubmittedOnce) {
  testing::test_app();
  QWidget window;
  window.resize(900, 700);
  // The window owns the root as its child. Without a root `open` would return null.
  new kit::OverlayRoot(&window);
  std::vector<ExportSpec> submitted;
  auto* form = ExportForm::open(&window, sample(), [&](ExportSpec spec, QWidget* where) {
    EXPECT_EQ(where, &window);
    submitted.push_back(std::move(spec));
  });
  ASSERT_NE(form, nullptr);
  // Becomes null if the form is destroyed, so the last check never reads a dangling pointer.
  QPointer<ExportForm> alive(form);
  auto* name = form->findChild<QLineEdit*>(QStringLiteral("export-name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), QStringLiteral("My Pack"));
  name->setText(QString());
  form->confirm();
  EXPECT_TRUE(submitted.empty());
  EXPECT_FALSE(form->problem()->isHidden());
  EXPECT_EQ(kit::OverlayRoot::of(&window)->dialog(), form);

  name->setText(QStringLiteral("Pack"));
  form->confirm();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0].name, "Pack");
  EXPECT_NE(kit::OverlayRoot::of(&window)->dialog(), alive.data());
}

}  // namespace
}  // namespace tervane_ui::settings_dialog
