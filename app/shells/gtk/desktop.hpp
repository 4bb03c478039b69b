#pragma once
// The desktop program: one GTK window showing the page in a web view.
namespace ketterly::platform {

// Runs the application until its window closes or the page quits; answers
// the exit code. A second start hands its arguments to the first and ends.
int run_desktop(int argc, char** argv);

}  // namespace ketterly::platform
