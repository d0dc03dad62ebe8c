#include "tervane_ui/features/feature.hpp"
