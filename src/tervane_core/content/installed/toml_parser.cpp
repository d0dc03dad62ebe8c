// The TOML parser's implementation, compiled into the core rather than loaded from the shared
// library: mod manifests are read long after the window opens, and every shared library the
// program names is loaded before it starts. Compiled on its own, outside the unit batches, so
// the implementation switch reaches the header's first inclusion.
#define TOML_IMPLEMENTATION 1
#include "tervane_core/content/installed/toml.hpp"
