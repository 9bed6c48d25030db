#pragma once
// A start-up measurement mode: the process ends as soon as the main window has
// been painted for the first time, without running anything else (no run, no
// option written). Used by bench/startup.sh; users never set it.
class QWidget;

namespace app {

// Setting this environment variable (to anything) turns the mode on.
inline constexpr const char* kExitAfterFirstPaintVariable = "EXPORTDXF_EXIT_AFTER_FIRST_PAINT";

// Posts the application's exit (code 0) once `window` has finished its first
// paint.
void exitAfterFirstPaint(QWidget& window);

}  // namespace app
