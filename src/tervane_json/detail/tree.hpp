// The nlohmann tree behind `Value`, for the few files that need its whole interface. Everyone
// else includes "tervane_json/value.hpp" and stays free of this heavy header.
#pragma once

#include <nlohmann/json.hpp>

#include "tervane_json/value.hpp"
