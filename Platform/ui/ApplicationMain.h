#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace Platform {

class ApplicationDelegate;

// The application main loop: makes the Qt application and the shared Application object,
// creates the delegate, tells it that launching finished (launch options: "arguments", the
// command line, and "url", a URL the program was opened with), routes that URL to it, runs
// the event loop until the window closes and reports termination. A URL handed to a second
// start goes to the running client instead, and the second start ends at once.
//
// With ZELVO_FIRST_PAINT_EXIT set, the program prints "first-paint <ms>" (milliseconds since
// the process started its main loop set-up) once the window has painted its first frame, and
// quits: start-up measurements use it.
int applicationMain(int argc, char **argv, const std::function<std::unique_ptr<ApplicationDelegate>()> &makeDelegate);

// Prints "first-paint" and quits once `window` has painted for the first time, when the
// environment asks for it (ZELVO_FIRST_PAINT_EXIT). Shared with the start-up benchmark's bare window.
void exitAfterFirstPaintIfAsked(QWidget *window);

} // namespace Platform
