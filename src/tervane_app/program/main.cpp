// tervanex: the launcher. Takes no arguments; everything it needs is in the environment and
// the data folder.
#include "tervane_app/startup.hpp"

int main(int argc, char** argv) { return tervane_app::startup::run(argc, argv); }
