/*
 * Turns conversion losses into a compatibility report and drives the check that produces it. The
 * check needs the version list, the game's version and the open file's analysis; want_compat
 * returns early while one is lacking, and the arrivals of the first two call it again. It then
 * marks the check in compat_checking_ and asks for catalogues, whose answer starts a trial
 * conversion on the worker. The mark stays until the outcome is known, and a result that no longer
 * matches it is dropped. Catalogue answers also serve the replace and convert dialogs.
 */
#include "tervane_ui/schematic_studio/versions.hpp"

#include <algorithm>
#include <expected>

#include "tervane_schematic/document.hpp"
#include "tervane_schematic/suggest.hpp"
#include "tervane_ui/i18n/texts.hpp"
#include "tervane_ui/runtime/job.hpp"
#include "tervane_ui/schematic_studio/dialog_ports.hpp"
#include "tervane_ui/schematic_studio/studio_view.hpp"

namespace tervane_ui::schematic_studio {

namespace versions {

std::string version_name(std::span<const std::pair<std::string, std::uint32_t>> known, std::int32_t data_version) {
  for (const auto& [name, number] : known) {
    // The cast wraps large entries: 4294967295 becomes -1 and so can match a negative data
    // version.
    if (static_cast<std::int32_t>(number) == data_version) return name;
  }
  // The fallback is in the current language and meant for display; data_version_of cannot look it
  // up.
  return i18n::current_loader().format("studio-convert-data-version", {{"version", std::int64_t{data_version}}});
}

std::optional<std::uint32_t> data_version_of(const std::vector<std::pair<std::string, std::uint32_t>>* known,
                                             std::string_view name) {
  // Callers pass null while the version list is not ready, which gives the same answer as an
  // unknown name.
  if (known == nullptr) return std::nullopt;
  for (const auto& [entry, number] : *known) {
    if (entry == name) return number;
  }
  return std::nullopt;
}

namespace {
bool is_missing_block(const tervane_schematic::convert::Loss& loss) { return loss.kind == "missing_block"; }
}  // namespace

std::vector<std::string> missing_blocks(std::span<const tervane_schematic::convert::Loss> losses) {
  std::vector<std::string> out;
  for (const auto& loss : losses) {
    // A modded block such as "gears:cog" is left out here, though suggestions may still propose a
    // replacement for it.
    if (is_missing_block(loss) && loss.location.starts_with("minecraft:")) out.push_back(loss.location);
  }
  // unique removes only neighbouring repeats, so the sort has to come first.
  std::ranges::sort(out);
  out.erase(std::ranges::unique(out).begin(), out.end());
  return out;
}

std::map<std::string, std::string> suggestions(std::span<const tervane_schematic::convert::Loss> losses,
                                               const tervane_block_assets::BlockCatalog& target) {
  std::map<std::string, std::string> out;
  std::vector<std::string> candidates;
  for (const auto& entry : target.blocks()) candidates.push_back(entry.first);
  for (const auto& loss : losses) {
    // A block that already has a proposal is skipped; one for which none was found is tried again
    // at each repeat and gets no entry.
    if (!is_missing_block(loss) || out.contains(loss.location)) continue;
    if (auto proposal = tervane_schematic::suggest::suggest(loss.location, candidates)) {
      out.emplace(loss.location, std::move(*proposal));
    }
  }
  return out;
}

std::optional<Check> check(const Bytes& bytes, const CatalogPair& catalogs, std::int32_t target) {
  // Tested before the decoding, and needed because the target catalogue is dereferenced below. The
  // second catalogue is passed on as a pointer without a test.
  if (target < 0 || !catalogs.first) return std::nullopt;
  auto schematic = tervane_schematic::document::load_litematic(bytes);
  if (!schematic) return std::nullopt;
  const auto conversion = tervane_schematic::convert::convert(
      *schematic, target, tervane_schematic::convert::Catalogs{catalogs.second.get(), *catalogs.first});
  return Check{missing_blocks(conversion.losses), suggestions(conversion.losses, *catalogs.first)};
}

}  // namespace versions

namespace {
// A trial conversion that broke as a task: no report.
struct CompatCheckBroken {
  explicit CompatCheckBroken(const runtime::JoinError& /*error*/) {}
};
}  // namespace

void StudioView::want_versions() {
  if (versions_ && !versions_->failed()) return;
  // The fresh state counts as neither failed nor absent, so further calls do not send a second
  // request while this one is under way.
  versions_.emplace();
  send(command::Versions{});
}

void StudioView::want_catalogs(const std::string& version, std::int32_t data_version) {
  send(command::Catalogs{version, data_version});
}

void StudioView::want_compat(bool ask_failed) {
  if (!windowed_) return;
  // A list never asked for is requested in any case, a failed one only when the caller allows it.
  if (!versions_ || (ask_failed && versions_->failed())) want_versions();
  if (!game_version_) {
    game_version_.emplace();
    send(command::GameVersion{});
    return;
  }
  const Analysis* analysis = inspection_.ready();
  const std::string* game = game_version_->ready();
  if (!opened_ || analysis == nullptr || game == nullptr) return;
  const auto found = versions::data_version_of(versions_ ? versions_->ready() : nullptr, *game);
  if (!found) return;
  const std::int64_t target = *found;
  // Several arrivals lead here, so a check that is running or done for the same file and game must
  // not start again.
  if (compat_checking_ == CompatChecking{*opened_, *game}) return;
  if (compat_ && compat_->file == *opened_ && compat_->game == *game) return;
  if (!analysis->info.data_version) return;
  const std::int32_t source = *analysis->info.data_version;
  // Both sides are 64-bit: compared as unsigned 32-bit numbers, a source of -1 would become
  // 4294967295 and look newer than 3465.
  if (std::int64_t{source} <= target) {
    // A file no newer than the game gets an empty report without a conversion. Clearing the mark
    // also makes the result of an earlier trial, still on its way, be dropped.
    compat_checking_.reset();
    compat_ = CompatDone{*opened_, *game, {}};
    compat_suggestions_.clear();
    emit changed();
    return;
  }
  compat_.reset();
  compat_suggestions_.clear();
  compat_checking_ = CompatChecking{*opened_, *game};
  // Names the game's version but passes the file's own data version, for example "1.20" with 3953.
  want_catalogs(*game, source);
}

void StudioView::versions_arrived(event::Versions&& answer) {
  versions_.emplace().take(answer.result);
  if (auto dialog = dialog_.convert()) dialog->set_versions(*versions_);
  // A failed list waits for the next connect, file or retry: asking again from here would ask
  // without end while the service is unreachable.
  want_compat(false);
  want_replace_catalog();
}

void StudioView::game_version_arrived(event::GameVersion&& answer) {
  game_version_.emplace().take(answer.result);
  if (const std::string* id = game_version_->ready()) game_to_dialog(*id);
  want_compat(false);
}

// One answer can serve the report and both dialogs, as each part matches it by version alone.
void StudioView::catalogs_arrived(event::Catalogs&& answer) {
  const std::string& version = answer.version;
  // The report.
  if (compat_checking_ && compat_checking_->game == version) {
    const std::string* game = game_version_ ? game_version_->ready() : nullptr;
    const auto target =
        game != nullptr ? versions::data_version_of(versions_ ? versions_->ready() : nullptr, *game) : std::nullopt;
    if (answer.result && target && open_ && open_->file == compat_checking_->file) {
      // Copied so that the names handed on do not depend on compat_checking_, which the job's
      // result handler resets.
      const CompatChecking report = *compat_checking_;
      compat_catalogs(*answer.result, report.file, report.game, static_cast<std::int32_t>(*target));
    } else {
      // A failure, or an answer the report cannot use any more (another file is open): no
      // report, so opening the file again asks again.
      compat_checking_.reset();
    }
  }
  // The replace dialog's catalogue.
  if (replace_catalog_asked_ == version) {
    // Cleared on failure too; the dialog is given the result whole, error included, unless it
    // already has a catalogue.
    replace_catalog_asked_.reset();
    if (auto dialog = dialog_.replace(); dialog && !dialog->has_catalog()) dialog->set_catalog(answer.result);
  }
  // The convert dialog's, when it waits for this version.
  if (auto dialog = dialog_.convert(); dialog && dialog->waiting_for() == version) {
    // Has to remain the last part, because the return below leaves the whole method.
    const auto target = versions::data_version_of(versions_ ? versions_->ready() : nullptr, version);
    if (!target) return;
    const auto data_version = static_cast<std::int32_t>(*target);
    if (answer.result) {
      dialog->convert(version, data_version, *answer.result, std::nullopt);
    } else {
      dialog->convert(version, data_version, std::nullopt, answer.result.error());
    }
  }
}

void StudioView::compat_catalogs(CatalogPair catalogs, const std::string& file, const std::string& game,
                                 std::int32_t target) {
  if (!open_) return;
  runtime::job(
      worker_, this, {}, std::nullopt,
      [bytes = open_->bytes, catalogs = std::move(catalogs),
       target]() -> std::expected<std::optional<versions::Check>, CompatCheckBroken> {
        return versions::check(*bytes, catalogs, target);
      },
      [report = CompatChecking{file, game}](StudioView& view,
                                            std::expected<std::optional<versions::Check>, CompatCheckBroken> result) {
        if (view.compat_checking_ != report) return;  // the report moved on meanwhile
        view.compat_checking_.reset();
        // A broken task and a check without an answer both leave no report. The change is still
        // announced, since the mark is gone.
        if (result && *result) {
          view.compat_ = CompatDone{report.file, report.game, std::move((*result)->missing)};
          view.compat_suggestions_ = std::move((*result)->suggestions);
        }
        emit view.changed();
      });
}

}  // namespace tervane_ui::schematic_studio
