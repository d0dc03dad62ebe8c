// The instance store's settle passes (deletions, staged games, snapshot restores) report their
// findings as the start-up recovery notes of the storage layer.
#pragma once

#include "tervane_core/storage/recovery_note.hpp"

namespace tervane_core::instances {

using storage::RecoveryNote;

}  // namespace tervane_core::instances
