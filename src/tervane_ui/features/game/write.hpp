// The locked writes of a game's page: `write_instance` runs the core's write for one request
// on the long-job executor (installs, copies and backups outlast the worker pool's loads) and
// brings its outcome back to the page as a toast and the sections to load again. After every
// write the shell hears that the lists changed; after an install, repair or version change the
// page's record is read again; after a delete the shell forgets the game, page or no page.
//
//   if (is_write(intent)) write_instance(work, "pack", page, std::move(intent));
//
// UI thread only.
#pragma once

#include <QPointer>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "tervane_core/error.hpp"
#include "tervane_core/game_page/write.hpp"
#include "tervane_ui/features/game/load.hpp"
#include "tervane_ui/instance_detail/instance_detail_view.hpp"
#include "tervane_ui/instance_detail/intent.hpp"

namespace tervane_ui::features::game {

// A failure already worded for the player. `partial`: some changes went through, so the title
// does not say the game is unchanged and `reload` names what to read again.
struct WordedFailure {
  std::string text;
  bool partial = false;
  std::vector<Section> reload;
};
using WriteFailure = std::variant<tervane_core::ServiceError, WordedFailure>;

// The intents this module writes.
bool is_write(const instance_detail::InstanceIntent& intent);
// The core's request for a write intent, with the labels it stores worded in the current
// language; none for any other intent.
std::optional<tervane_core::game_page::WriteRequest> request_of(const instance_detail::InstanceIntent& intent);

// The success toast in the current language.
std::string word(const tervane_core::game_page::Written& written);
// Failure lines joined by line breaks, each worded in the current language.
std::string word_lines(const std::vector<tervane_core::game_page::FailureLine>& lines);
WriteFailure failure_of(const tervane_core::game_page::WriteFailure& failure);
// "instance-write-busy", "instance-write-world-open", "instance-write-partial" or
// "instance-write-failed".
std::string_view failure_title(const WriteFailure& failure);
std::string failure_text(const WriteFailure& failure);
// What the page is handed: a success's toast and sections, or the failure's title and text.
// `cause`: the `intent_index` of the write's intent.
instance_detail::Operated operated_of(const std::expected<tervane_core::game_page::Written, WriteFailure>& result,
                                      std::optional<std::size_t> cause = std::nullopt);

void write_instance(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
                    instance_detail::InstanceIntent intent);

}  // namespace tervane_ui::features::game
