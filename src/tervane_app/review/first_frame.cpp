// The start-up benchmark's program: `tervanex` itself, linked as the program is, which prints
// "first-frame" as soon as the main window's first frame is painted and quits.
#include "tervane_app/review/first_paint.hpp"
#include "tervane_app/startup.hpp"
#include "tervane_ui/shell/launcher_shell.hpp"

int main(int argc, char** argv) {
  return tervane_app::startup::run(argc, argv, [](tervane_app::startup::Program& program) {
    new tervane_app::review::FirstPaint(&program.shell(), tervane_app::review::report_first_frame_and_quit,
                                        tervane_app::review::FirstPaint::Order::AtOnce);
  });
}
