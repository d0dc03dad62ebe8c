/*
 * Checks the dependency prompt first as a plain model and then through its dialog in an overlay.
 * The fixture's record gives a callback that collects the chosen ids in answers: an empty list
 * there means the mod alone, and no entry means nothing was chosen. The expected texts are
 * English, so the fixture sets the language before each test.
 */
#include "tervane_ui/features/discover/dependencies.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "tervane_ui/controls/checkbox.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/modal_panel.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/test_app.hpp"

namespace tervane_ui::features::discover::dependencies {
namespace dependencies_test {

// Builds a dependency whose title and version id derive from its id; when fits is false the
// version stays empty, which is how a row becomes one that cannot be ticked.
DependencyNeed need(const char* id, bool fits) {
  DependencyNeed out;
  out.project_id = id;
  out.title = std::string("Title ") + id;
  if (fits) {
    out.version.emplace();
    out.version->id = std::string(id) + "-v";
    out.version->number = "1.0";
  }
  return out;
}

class PromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    i18n::apply_language(i18n::Language::English);
  }
  // Leaves English behind, so that it does not carry over into tests run later in the same
  // process.
  void TearDown() override { i18n::apply_language(i18n::Language::SimplifiedChinese); }

  OnChoose record() {
    // Captures the fixture, so the callback must not run after the test ends.
    return [this](std::vector<std::string> ids, QWidget*) { answers.push_back(std::move(ids)); };
  }
  std::vector<std::vector<std::string>> answers;
};

TEST_F(PromptTest, OnlyOptionalDependenciesAskAboutTheModWithNothingTicked) {
  DependencyPrompt prompt("Sodium", {.required = {}, .optional = {need("a", true)}, .incompatible = {}}, record());
  EXPECT_EQ(prompt.heading(), "About Sodium");
  EXPECT_FALSE(prompt.has_required());
  EXPECT_FALSE(prompt.rows()[0].checked);
  EXPECT_TRUE(prompt.rows()[0].optional);
  EXPECT_EQ(prompt.main_label(), "Install just it");
  EXPECT_FALSE(prompt.offers_alone());
  prompt.toggle(0);
  EXPECT_EQ(prompt.chosen(), std::vector<std::string>{"a"});
  // One ticked dependency and the mod itself make two.
  EXPECT_EQ(prompt.main_label(), "Install together (2 items)");
}

TEST_F(PromptTest, RequiredRowsWithAVersionAreTickedAndTheOthersCannotBe) {
  DependencyPrompt prompt(
      "Create", {.required = {need("a", true), need("none", false), need("b", true)}, .optional = {}, .incompatible = {}},
      record());
  EXPECT_EQ(prompt.heading(), "Create also needs these");
  EXPECT_EQ(prompt.row_label(0), "Title a 1.0");
  EXPECT_EQ(prompt.row_label(1), "Title none (no version that fits this game)");
  prompt.toggle(1);  // no version: stays as it is
  prompt.toggle(7);  // past the rows: ignored
  EXPECT_FALSE(prompt.rows()[1].checked);
  // Only a and b are ticked, so the count is 2 + 1; the row without a version adds nothing.
  EXPECT_EQ(prompt.main_label(), "Install together (3 items)");
  EXPECT_TRUE(prompt.offers_alone());
  // A null window does not hinder the answer; the model only passes it on.
  EXPECT_TRUE(prompt.confirm(nullptr));
  EXPECT_FALSE(prompt.confirm(nullptr));  // at most once
  EXPECT_FALSE(prompt.install_alone(nullptr));
  EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{"a", "b"}}));
}

TEST_F(PromptTest, UntickingEveryRequiredRowLeavesOnlyInstallingItAlone) {
  DependencyPrompt prompt("Create", {.required = {need("a", true), need("b", true)}, .optional = {}, .incompatible = {}},
                          record());
  prompt.toggle(0);
  prompt.toggle(1);
  EXPECT_EQ(prompt.main_label(), "Install just it");
  EXPECT_FALSE(prompt.offers_alone());
  EXPECT_TRUE(prompt.confirm(nullptr));
  // One answer holding an empty list, which differs from no answer at all.
  EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{}}));
}

TEST_F(PromptTest, ConflictsAloneAreNamedInOneSentence) {
  DependencyPrompt prompt("Sodium", {.required = {}, .optional = {}, .incompatible = {"OptiFine", "Rubidium"}}, record());
  EXPECT_EQ(prompt.heading(), "About Sodium");
  EXPECT_EQ(prompt.conflicts_text(),
            "It declares that it's incompatible with the installed OptiFine, Rubidium; using them together may not "
            "launch.");
  // A report without conflicts gives no sentence rather than one with no names in it.
  EXPECT_EQ(DependencyPrompt("S", {}, record()).conflicts_text(), std::nullopt);
}

TEST_F(PromptTest, TheDialogFollowsTheTicksAndLeavingItChoosesNothing) {
  QWidget window;
  window.resize(1000, 800);
  auto* root = new kit::OverlayRoot(&window);
  // Looks the key up anew at each call, because every opening makes another panel. It gives null
  // when no dialog is open.
  auto key = [&](const char* id) {
    return root->dialog() ? root->dialog()->findChild<key::KeyButton*>(id) : nullptr;
  };
  const DependencyReport report{.required = {need("a", true)}, .optional = {need("b", true)}, .incompatible = {}};
  // A failed ASSERT inside a lambda leaves only the lambda, so the test itself would go on.
  auto open = [&] { ASSERT_NE(open_prompt("Create", report, record(), &window), nullptr); };

  open();
  EXPECT_EQ(static_cast<kit::DialogPanel*>(root->dialog())->title()->text().toStdString(), "Create also needs these");
  // Row 0 is the required a, so the optional b has position 1.
  auto* optional_row = root->dialog()->findChild<controls::Checkbox*>(key::KeySpec("dependency-row", 1).id.c_str());
  ASSERT_NE(optional_row, nullptr);
  EXPECT_FALSE(optional_row->spec().is_checked);
  optional_row->spec().click();
  EXPECT_TRUE(optional_row->spec().is_checked);
  // Now a and b are both ticked, which with the mod makes three.
  EXPECT_EQ(key("dependency-together")->spec().label_text, "Install together (3 items)");
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(root->dialog(), &escape);
  EXPECT_EQ(root->dialog(), nullptr);

  open();
  key("dependency-cancel")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);
  // Neither Escape nor the cancel key has reached the callback.
  EXPECT_TRUE(answers.empty());

  open();
  key("dependency-alone")->spec().click();
  EXPECT_EQ(root->dialog(), nullptr);
  open();
  key("dependency-together")->spec().click();
  // The last answer holds only a: the tick on b belonged to the first dialog, and each opening
  // starts from the report again.
  EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{}, {"a"}}));

  EXPECT_EQ(open_prompt("Create", report, record(), nullptr), nullptr);
}

}  // namespace dependencies_test
}  // namespace tervane_ui::features::discover::dependencies
