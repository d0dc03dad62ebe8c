/*
 * Tests the new-game controller against a real launcher service, from the extension check to games
 * found in the library. `DroppedFiles` runs an offline service and covers imports;
 * `NewGameService` adds a mirror server, a window for dialogs and a record of the emitted signals.
 * Jobs finish later, so a test starts an action, pumps events until a condition holds, and only
 * then looks at the results. Posted toasts are shared by all tests, so each set-up empties them
 * first.
 */
#include "tervane_ui/features/new_game/create.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "tervane_archive/testing/hostile_zip.hpp"
#include "tervane_core/accounts_service/sign_in.hpp"
#include "tervane_core/launcher_service/launcher_service.hpp"
#include "tervane_core/library/library.hpp"
#include "tervane_core/storage/layout.hpp"
#include "tervane_testkit/game_mirror.hpp"
#include "tervane_testkit/temp_dir.hpp"
#include "tervane_testkit/test_authority.hpp"
#include "tervane_ui/features/new_game/form_view.hpp"
#include "tervane_ui/features/new_game/version_picker.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/key/key.hpp"
#include "tervane_ui/kit/overlay.hpp"
#include "tervane_ui/live/intent.hpp"
#include "tervane_ui/service_test_support.hpp"
#include "tervane_ui/test_app.hpp"
#include "tervane_ui/toast/toast.hpp"

namespace tervane_ui::features::new_game {
namespace {

using tervane_core::launcher_service::LauncherService;

TEST(Importable, ZipAndMrpackInAnyCaseOnly) {
  EXPECT_TRUE(importable("/drop/Pack.MRPACK"));
  EXPECT_TRUE(importable("/drop/pack.mrpack"));
  // Only the last extension counts, so the inner ".tervane-backup" does not matter here, while the
  // ".part" at the end of the last case refuses the file.
  EXPECT_TRUE(importable("/drop/Survival.tervane-backup.zip"));
  EXPECT_TRUE(importable("/drop/instance.Zip"));
  EXPECT_FALSE(importable("/drop/notes.txt"));
  EXPECT_FALSE(importable("/drop/.zip"));  // a leading dot only: no extension
  EXPECT_FALSE(importable("/drop/zip"));
  EXPECT_FALSE(importable("/drop/pack.zip.part"));
}

// An offline service over a temporary data folder, with the ids of made games collected in order.
// Windows are passed as null throughout, since importing needs none.
class DroppedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    service_ = testing::open_service(testing::offline_options(dir_.path() / "data"));
    ASSERT_TRUE(service_);
    new_game_.set_worker(testing::worker_over(service_));
    QObject::connect(&new_game_, &NewGame::made,
                     [this](const std::string& id, const QPointer<QWidget>&) { made_.push_back(id); });
    // Toasts left by an earlier test would otherwise be counted in this one.
    toast::posted().take_all();
  }

  bool pump_until(const std::function<bool()>& done) { return testing::pump_until(done); }

  // Declared before the service, so the folder is removed only after this fixture has let go of
  // the service.
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  NewGame new_game_;
  std::vector<std::string> made_;
};

TEST_F(DroppedFiles, OnlyUnsupportedFilesSayWhatCanBeDropped) {
  // The file is never written: its name alone refuses it. The toast is posted within the call, so
  // nothing needs pumping.
  new_game_.import_files({dir_.path() / "notes.txt"}, nullptr);
  auto toasts = toast::posted().take_all();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].message, i18n::text("library-drop-unsupported"));
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Info);
}

TEST_F(DroppedFiles, ABackupZipBesideATextFileRestoresAsOneNewGame) {
  auto& library = service_->instance_library();
  auto game = library.create_instance("Survival", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(game) << game.error().message();
  const auto backup = dir_.path() / "Survival.tervane-backup.zip";
  // The backup lies outside the data folder, so the library learns of it only through the import.
  ASSERT_TRUE(library.backup_instance(game->id, backup));
  std::ofstream(dir_.path() / "notes.txt") << "not a game";

  new_game_.import_files({backup, dir_.path() / "notes.txt"}, nullptr);
  ASSERT_TRUE(pump_until([&] { return !made_.empty(); }));
  ASSERT_EQ(made_.size(), 1u);
  auto restored = library.instance(made_[0]);
  ASSERT_TRUE(restored) << restored.error().message();
  // Restoring makes a second game beside the first and does not overwrite it: a new id, and two
  // instances in the library.
  EXPECT_NE(restored->id, game->id);
  EXPECT_EQ(library.library().instances.size(), 2u);
}

TEST_F(DroppedFiles, AnMrpackInCapitalsBesideATextFileImportsOneGame) {
  // The smallest pack that serves here: an index with a name and a game version and an empty file
  // list, so the offline service has no pack files to fetch.
  const auto pack = dir_.path() / "Pack.MRPACK";
  ASSERT_TRUE(tervane_archive::testing::write_zip(
      pack, {{"modrinth.index.json",
              R"({"formatVersion":1,"game":"minecraft","versionId":"1","name":"Pack",)"
              R"("dependencies":{"minecraft":"1.21.4"},"files":[]})"}}));
  std::ofstream(dir_.path() / "notes.txt") << "not a game";
  new_game_.import_files({pack, dir_.path() / "notes.txt"}, nullptr);
  ASSERT_TRUE(pump_until([&] { return !made_.empty(); }));
  EXPECT_EQ(service_->instance_library().instance(made_[0])->name, "Pack");
  // The text file was skipped, but one importable path is enough to keep the "unsupported" notice
  // away.
  for (const auto& t : toast::posted().toasts()) EXPECT_NE(t.message, i18n::text("library-drop-unsupported"));
}

TEST_F(DroppedFiles, APickedFileImportsWhateverItsNameAndACancelledPickDoesNothing) {
  auto& library = service_->instance_library();
  auto game = library.create_instance("Survival", "1.21.4", tervane_core::instances::Loader::Vanilla, {});
  ASSERT_TRUE(game) << game.error().message();
  // `importable` would refuse the extension "backup", so a game made from this file shows that the
  // picker's path skips that check.
  const auto backup = dir_.path() / "survival.backup";
  ASSERT_TRUE(library.backup_instance(game->id, backup));
  std::string asked;
  // This chooser notes the prompt and never calls `chosen`, just as a cancelled dialog would.
  new_game_.set_file_chooser([&](QWidget*, const std::string& prompt, const auto&) { asked = prompt; });
  new_game_.answer(live::LiveIntent(live::intent::ImportPack{}), nullptr);
  EXPECT_EQ(asked, i18n::text("new-game-import-pack-prompt"));
  // This one picks the backup at once, inside the call.
  new_game_.set_file_chooser([&](QWidget*, const std::string&, const auto& chosen) { chosen(backup); });
  new_game_.answer(live::LiveIntent(live::intent::ImportPack{}), nullptr);
  ASSERT_TRUE(pump_until([&] { return !made_.empty(); }));
  // One game after two requests: the cancelled pick added none.
  EXPECT_EQ(made_.size(), 1u);
}

TEST_F(DroppedFiles, AFailedImportNamesTheFile) {
  const auto broken = dir_.path() / "broken.zip";
  // The name passes the extension check, so the failure comes from reading the archive inside the
  // job.
  std::ofstream(broken) << "not a zip";
  new_game_.import_files({broken}, nullptr);
  const std::string failed = i18n::current_loader().format("library-import-game-failed", {{"name", "broken.zip"}});
  // No `made` follows a failed import, so the toast itself is the only thing to wait for.
  ASSERT_TRUE(pump_until([&] {
    for (const auto& t : toast::posted().toasts()) {
      if (t.message == failed) return true;
    }
    return false;
  }));
  EXPECT_TRUE(made_.empty());
}

// Runs the event loop by hand until `done` holds, and returns false once more than `limit_ms` has
// passed. The condition is tested before the clock, so one that already holds succeeds without
// handling any event.
bool pump_until(const std::function<bool()>& done, int limit_ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Objects given to `deleteLater` are not reliably destroyed by `processEvents` outside a
    // running loop. Sending these events lets tests wait for a closed dialog or form to be really
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return true;
}

// The real service over the game mirror on loopback, a window with its overlay root, and every
// event of the controller as (index, game).
class NewGameService : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::test_app();
    toast::posted().take_all();
    auto options = testing::mirror_options(dir_.path() / "data", mirror_, authority_);
    ASSERT_TRUE(options);
    service_ = testing::open_service(std::move(*options));
    ASSERT_TRUE(service_);
    worker_ = testing::worker_over(service_);
    new_game_.set_worker(worker_);
    window_.resize(1000, 800);
    // Dialogs open in this root, and `dialog()` looks them up through it.
    new kit::OverlayRoot(&window_);
    // The numbers used in `events_`: 0 is `busy`, with an empty id, 1 is `made` and 2 is
    // `downloaded`. One shared list keeps the order between different signals.
    QObject::connect(&new_game_, &NewGame::busy, [this] { events_.emplace_back(0, std::string()); });
    QObject::connect(&new_game_, &NewGame::made,
                     [this](const std::string& id, const QPointer<QWidget>&) { events_.emplace_back(1, id); });
    QObject::connect(&new_game_, &NewGame::downloaded, [this](const std::string& id) { events_.emplace_back(2, id); });
  }

  // Null without an overlay root, with no dialog open, or when the open dialog is of another type.
  NewGameDialog* dialog() const {
    auto* root = kit::OverlayRoot::of(&window_);
    return root ? dynamic_cast<NewGameDialog*>(root->dialog()) : nullptr;
  }

  // Opens the dialog and waits for the catalogue.
  NewGameForm* open_form() {
    new_game_.answer(live::LiveIntent(live::intent::OpenNewGame{}), &window_);
    // `open` is queued, so no dialog exists straight after `answer`. The game picker's list is
    // waited for as well, because it depends on a job's answer.
    if (!pump_until([&] { return dialog() != nullptr && dialog()->form().game_picker().list() != nullptr; })) {
      return nullptr;
    }
    return &dialog()->form();
  }

  // Picks the ids out of the `made` events, oldest first; the list keeps growing during a test.
  std::vector<std::string> made() const {
    std::vector<std::string> out;
    for (const auto& [index, id] : events_) {
      if (index == 1) out.push_back(id);
    }
    return out;
  }

  // Before any widget member.
  bool app_ = (testing::test_app(), true);
  // The mirror is built from the authority, so the authority has to be declared first.
  tervane_testkit::TestAuthority authority_;
  tervane_testkit::GameMirrorServer mirror_{authority_};
  tervane_testkit::TempDir dir_;
  std::shared_ptr<LauncherService> service_;
  runtime::Worker worker_;
  NewGame new_game_;
  QWidget window_;
  std::vector<std::pair<int, std::string>> events_;
};

TEST_F(NewGameService, CreatesTheNewestReleaseWithFabricsStableVersionAndDownloadsIt) {
  // The install prepares a launch, which wants an account.
  ASSERT_TRUE(service_->accounts().add_account("Steve", std::nullopt));
  NewGameForm* form = open_form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->game_version(), "1.21.4");
  form->choose_loader(Loader::Vanilla);
  form->choose_loader(Loader::Fabric);
  // The loader's versions come from a second job, started by the choice of loader; the selection
  // can be checked only after its answer.
  ASSERT_TRUE(pump_until([&] { return form->loader_versions().has_value(); }));
  EXPECT_EQ(form->loader_picker().selection, "0.16.9");
  ASSERT_TRUE(form->install_now());
  // The click handler is called directly, so the test first makes sure that one is set.
  ASSERT_TRUE(dialog()->confirm_key()->spec().click);
  EXPECT_FALSE(dialog()->confirm_key()->spec().is_disabled);
  dialog()->confirm_key()->spec().click();

  ASSERT_TRUE(pump_until([&] { return !made().empty(); }));
  ASSERT_GE(events_.size(), 2u);
  // `create` emits `busy` itself before `made`. The install job is started between the two but
  // must not put an event of its own there.
  EXPECT_EQ(events_[0], std::make_pair(0, std::string()));
  EXPECT_EQ(events_[1], std::make_pair(1, std::string("fabric-1-21-4")));
  auto record = service_->instance_library().instance("fabric-1-21-4");
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->name, "Fabric 1.21.4");
  EXPECT_EQ(record->loader_version, "0.16.9");
  const auto toasts = toast::posted().toasts();
  ASSERT_FALSE(toasts.empty());
  // The downloading text is used because `install_now` was on; without it the toast would be
  // "new-game-created".
  EXPECT_EQ(toasts[0].message,
            i18n::current_loader().format("new-game-created-downloading", {{"name", "Fabric 1.21.4"}}));
  EXPECT_TRUE(pump_until([&] { return dialog() == nullptr; }));

  // Searches afresh on each call, because `events_` grows while events are pumped and an old
  // iterator could become invalid.
  const auto downloaded = [&] {
    return std::ranges::find_if(events_, [](const auto& e) { return e.first == 2; });
  };
  // Fetching the game's files gets 120 seconds instead of the default 30.
  ASSERT_TRUE(pump_until([&] { return downloaded() != events_.end(); }, 120000));
  EXPECT_EQ(downloaded()->second, "fabric-1-21-4");
  // `downloaded` is emitted after a failed download too, so the missing error toast and the
  // record's `installed` flag are what show success.
  for (const auto& t : toast::posted().toasts()) {
    EXPECT_NE(t.message, i18n::text("new-game-download-failed")) << t.technical_details.value_or("");
  }
  EXPECT_TRUE(service_->instance_library().instance("fabric-1-21-4")->installed);
}

TEST_F(NewGameService, AFailedCreateKeepsTheDialogOpenWithTheError) {
  NewGameForm* form = open_form();
  ASSERT_NE(form, nullptr);
  form->choose_loader(Loader::Vanilla);
  form->toggle_install();
  // A file where the games' folder belongs: the game folder cannot be made.
  const auto profiles = service_->layout().profiles();
  std::filesystem::remove_all(profiles);
  std::ofstream(profiles) << "in the way";
  form->submit();
  // A failed create emits no signal, so the test waits for the error that `fail_submit` leaves in
  // the form.
  ASSERT_TRUE(pump_until([&] { return form->error().has_value(); }));
  EXPECT_EQ(form->error()->message, i18n::text("new-game-create-failed"));
  EXPECT_FALSE(form->error()->details.empty());
  // The form is ready for another try: no longer busy, still open, and with its confirm key
  // enabled.
  EXPECT_FALSE(form->busy());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->confirm_key()->spec().is_disabled);
  EXPECT_FALSE(dialog()->game_picker()->key()->spec().interactive());
  EXPECT_TRUE(service_->instance_library().library().instances.empty());  // the record went again
  EXPECT_TRUE(made().empty());
}

TEST_F(NewGameService, IdsComeFromTheNamesAndStayUnique) {
  std::filesystem::create_directories(service_->layout().profiles() / "lonely");  // a folder without a record
  // The rows build on each other, so their order matters. In "Ünïcode" the first letter leaves
  // nothing and the "ï" becomes a dash, giving "n-code"; "!!!" leaves nothing at all and falls
  // back to "instance". "My World!" has already taken "my-world", so the next two get "-2" and
  // "-3". "Lonely" gets "-2" because a folder of that name exists, even though no record does.
  const std::pair<std::string, std::string> table[] = {
      {"My World!", "my-world"}, {"Ünïcode", "n-code"},     {"!!!", "instance"},     {"My World", "my-world-2"},
      {"My World", "my-world-3"}, {"Lonely", "lonely-2"},
  };
  for (const auto& [name, id] : table) {
    // `made()` keeps the ids of earlier rows, so each round waits for the count to rise, not
    // merely for a non-empty list.
    const std::size_t before = made().size();
    new_game_.create({.name = name,
                      .game_version = "1.21.4",
                      .loader_version = std::nullopt,
                      .install_now = false,
                      .loader = Loader::Vanilla},
                     &window_, nullptr);
    ASSERT_TRUE(pump_until([&] { return made().size() > before; })) << name;
    EXPECT_EQ(made().back(), id) << name;
    // The record keeps the name as typed; only the id is reduced.
    EXPECT_EQ(service_->instance_library().instance(id)->name, name);
  }
  // With `install_now` off the plain "new-game-created" text is used, and no `downloaded` event
  // may appear.
  EXPECT_EQ(toast::posted().toasts().back().message,
            i18n::current_loader().format("new-game-created", {{"name", "Lonely"}}));
  for (const auto& [index, id] : events_) EXPECT_NE(index, 2) << "nothing was downloaded";
}

TEST_F(NewGameService, ListFailuresReachTheFormWithTheirMessages) {
  // Without this file the mirror cannot answer the NeoForge version request, while the game
  // version list still loads.
  std::filesystem::remove(mirror_.root() / "neoforge-maven/api/maven/versions/releases/net/neoforged/neoforge");
  NewGameForm* form = open_form();
  ASSERT_NE(form, nullptr);
  form->choose_loader(Loader::NeoForge);
  // `has_value` here only means that an answer has come; that answer may itself be an error, as it
  // is in this test.
  ASSERT_TRUE(pump_until([&] { return form->loader_versions().has_value(); }));
  const auto* loader_failed = std::get_if<PickerFailed>(&form->loader_picker().choices);
  ASSERT_NE(loader_failed, nullptr);
  EXPECT_EQ(loader_failed->message,
            i18n::current_loader().format("new-game-read-loader-versions", {{"loader", "NeoForge"}}));
  // The picker shows the same details that the form was handed, and they must not be empty.
  EXPECT_EQ(loader_failed->details, form->loader_versions()->error().details);
  EXPECT_FALSE(form->loader_versions()->error().details.empty());

  // Removed only now, because `open_form` needs the catalogue to load once. The retry then asks
  // again and fails.
  std::filesystem::remove(mirror_.root() / "version-meta/mc/game/version_manifest_v2.json");
  form->retry_game_versions();
  ASSERT_TRUE(pump_until([&] { return !std::holds_alternative<PickerLoading>(form->game_picker().choices); }));
  // The picker carries the core's sentence behind its Technical details.
  const auto* game_failed = std::get_if<PickerFailed>(&form->game_picker().choices);
  ASSERT_NE(game_failed, nullptr);
  EXPECT_EQ(game_failed->message, i18n::text("new-game-read-game-versions"));
  EXPECT_NE(game_failed->details.find("could not reach the service"), std::string::npos) << game_failed->details;
  // With no game version list there is nothing to choose from, so the form offers no request.
  EXPECT_FALSE(form->request());
}

TEST_F(NewGameService, ChangeModeOpensOnTheGamesSetupAndHandsOnlyAChangeToThePage) {
  std::vector<NewGameRequest> changes;
  // Called with the worker directly and not through the controller: the host in change mode is the
  // `change` function, which here collects the requests.
  open_runtime_change(worker_, &window_,
                      {.game_version = "1.21.4", .loader_version = "0.16.9", .loader = Loader::Fabric, .snapshot = {}},
                      [&](const NewGameRequest& request, QWidget*) { changes.push_back(request); });
  ASSERT_TRUE(pump_until([&] { return dialog() != nullptr && dialog()->form().loader_versions().has_value(); }));
  NewGameForm& form = dialog()->form();
  EXPECT_TRUE(form.change_mode());
  EXPECT_EQ(form.loader_pick(), LoaderPick::Other);
  // The form still matches the game's present setup, so there is no request and the confirm key is
  // disabled.
  EXPECT_FALSE(form.request());
  EXPECT_TRUE(dialog()->confirm_key()->spec().is_disabled);
  // `isVisibleTo` asks whether the field would show along with the dialog, so the answer holds
  // although the window itself is never shown.
  EXPECT_FALSE(dialog()->name_input()->isVisibleTo(dialog()));

  // Moving from 0.16.9 to 0.16.8 is a real change, so the submit now yields a request.
  form.pick_loader_version("0.16.8");
  form.submit();
  // Both results are waited for: the request reached `change`, and the dialog closed without
  // waiting for the change to be carried out.
  ASSERT_TRUE(pump_until([&] { return !changes.empty() && dialog() == nullptr; }));
  EXPECT_EQ(changes[0].loader_version, "0.16.8");
  EXPECT_FALSE(changes[0].install_now);
}

TEST_F(NewGameService, AnswersForAClosedFormAreDropped) {
  NewGameForm* form = open_form();
  ASSERT_NE(form, nullptr);
  // Turns null when the form is destroyed, which the test waits for before it lets the late answer
  // arrive.
  QPointer<NewGameForm> gone(form);
  form->choose_loader(Loader::Quilt);  // a request in flight
  kit::OverlayRoot::of(&window_)->close_dialog();
  ASSERT_TRUE(pump_until([&] { return gone.isNull(); }));
  QElapsedTimer wait;
  // Events are pumped for 300 ms more so that the answer to the Quilt request can arrive with its
  // form already gone. It must be dropped without touching the form, and no signal may be emitted.
  wait.start();
  while (wait.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace tervane_ui::features::new_game
