// The logs tab's requests: read one log, ask the analyzers about a text, and save a log where
// the player chooses with names and folders hidden. Reads and analyses go back to the page;
// a save says how it went in a toast, page or no page.
//
//   logs::read(work, "pack", page, GameLogSource::latest());
//   logs::export_log(work, "pack", GameLogSource::live(), captured_text);
//
// UI thread only.
#pragma once

#include <QPointer>
#include <cstdint>
#include <string>

#include "tervane_ui/features/game/load.hpp"

namespace tervane_ui::features::game::logs {

using tervane_core::game_page::GameLogSource;

// "live-output.log", "latest.log", or the file's own name without a ".gz" ending.
std::string suggested_name(const GameLogSource& source);

void read(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
          const GameLogSource& source);
void analyze(const GameWork& work, const std::string& id, const QPointer<InstanceDetailView>& page,
             std::uint64_t serial, const std::string& text, bool crash);
// `text`: the page's captured output, written for the running game's source.
void export_log(const GameWork& work, const std::string& id, const GameLogSource& source, const std::string& text);

}  // namespace tervane_ui::features::game::logs
