/*
 * Creates one channel per direction and gives each side the sender of one and the receiver of the
 * other, each with the full capacity.
 */
#include "tervane_ui/world_explorer/messages.hpp"

namespace tervane_ui::world_explorer {

std::pair<Connection, BackEndEnds> make_connection(std::size_t capacity) {
  auto commands = std::make_shared<CommandChannel>(capacity);
  auto events = std::make_shared<EventChannel>(capacity);
  return {Connection{tervane_runtime::BoundedSender<Command>(commands), events},
          BackEndEnds{commands, tervane_runtime::BoundedSender<Event>(events)}};
}

}  // namespace tervane_ui::world_explorer
