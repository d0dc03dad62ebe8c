/*
 * Runs the writer of current-game choices against a real launcher service in a temporary folder,
 * both directly and through the launcher shell. Replies and toasts arrive on the UI thread, so the
 * tests pump the event loop until the expected one has come. What was really saved is judged by
 * the text of the settings file.
 */
#include "tervane_ui/shell/current.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_testkit/file_contents.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::shell {
namespace {

using tervane_core::launcher_service::LauncherService;

using tervane_ui::testing::pump_until;

class CurrentChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    auto service = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service);
    worker_ = testing::worker_over(std::move(service));
    // Posted toasts are shared between tests; leftovers from an earlier one would be taken for
    // this test's failures.
    toast::posted().take_all();
  }

  // Creates a game and gives its id. A failure is recorded without ending the test, and the id is
  // then empty.
  std::string game(const std::string& name) {
    auto created = worker_.service->instance_library().create_instance(name, "1.21.4",
                                                                       tervane_core::instances::Loader::Vanilla, {});
    EXPECT_TRUE(created) << created.error().message();
    return created ? created->id : std::string();
  }

  std::string stored_file() { return tervane_testkit::file_contents(worker_.service->layout().settings()); }

  // Declared before `worker_` so that it is destroyed after it: the folder outlives this fixture's
  // hold on the service that uses it.
  tervane_testkit::TempDir dir_;
  runtime::Worker worker_;
};

TEST_F(CurrentChoicesTest, QuickChoicesAreWrittenInTheOrderTheyWereMade) {
  std::vector<std::string> games;
  for (int i = 0; i < 5; ++i) games.push_back(game("Game " + std::to_string(i)));
  CurrentChoices choices;
  choices.set_worker(worker_);
  std::vector<std::string> answered;
  for (const auto& id : games) {
    choices.save(id, [&answered, id](CurrentChoices::Written written) {
      // ASSERT leaves only this lambda. A missing outcome is then not added to `answered`, and the
      // wait below fails instead of passing with fewer answers.
      ASSERT_TRUE(written);
      EXPECT_TRUE(*written) << written->error().message();
      answered.push_back(id);
    });
  }
  ASSERT_TRUE(pump_until([&] { return answered.size() == games.size(); }));
  // The order of the answers shows the order of the writes, as one writer sends each reply before
  // it takes the next choice.
  EXPECT_EQ(answered, games);
  EXPECT_NE(stored_file().find("\"current_instance\": \"" + games.back() + "\""), std::string::npos) << stored_file();
}

TEST_F(CurrentChoicesTest, WithoutAWorkerNoAnswerComes) {
  CurrentChoices choices;
  // Two layers of optional: the outer says whether the callback ran, the inner whether it brought
  // an outcome. The test needs the first filled and the second empty.
  std::optional<CurrentChoices::Written> reply;
  choices.save("anything", [&](CurrentChoices::Written written) { reply = std::move(written); });
  ASSERT_TRUE(pump_until([&] { return reply.has_value(); }));
  EXPECT_FALSE(*reply);
}

TEST_F(CurrentChoicesTest, ADeletedGameFailsWithItsSentenceAndKeepsTheStoredChoice) {
  const std::string kept = game("Kept");
  const std::string doomed = game("Doomed");
  QWidget window;
  auto* shell = new LauncherShell(&window);
  shell->with_worker(worker_);
  shell->choose_current(kept);
  // The first choice must be on disk before the second is made, or the last check could not tell a
  // kept choice from one not yet written.
  ASSERT_TRUE(pump_until([&] { return stored_file().find(kept) != std::string::npos; }));
  ASSERT_TRUE(worker_.service->instance_library().delete_instance(doomed));

  shell->choose_current(doomed);
  ASSERT_TRUE(pump_until([] { return !toast::posted().toasts().empty(); }));
  const toast::Toast failure = toast::posted().take_all().front();
  EXPECT_EQ(failure.kind, toast::ToastKind::Error);
  EXPECT_EQ(failure.message, i18n::text("library-current-save-failed"));
  // The message is the translated sentence; the core's own error text goes in the technical
  // details.
  EXPECT_EQ(failure.technical_details, tervane_core::ServiceError::no_instance(doomed).message());
  EXPECT_NE(stored_file().find("\"current_instance\": \"" + kept + "\""), std::string::npos);
}

TEST_F(CurrentChoicesTest, ChoosingBeforeTheWorkerDoesNothing) {
  QWidget window;
  auto* shell = new LauncherShell(&window);
  shell->choose_current("a");
  shell->choose_account("b");
  // Something that must not happen can't be waited for, so a few turns of the event loop give a
  // wrongly queued toast the chance to appear.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(toast::posted().toasts().empty());
}

}  // namespace
}  // namespace tervane_ui::shell
