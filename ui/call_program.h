#pragma once

#include "ui/run_time_error.h"

#include <exception>
#include <utility>

namespace ui {

// Reports an error that stopped the program, to the player in a message box and on standard
// error, and ends the process with a non-zero status. The program stops first: every timer stops,
// and no program code runs while the report is open.
[[noreturn]] void reportFatal(const RunTimeError& error);
[[noreturn]] void reportFatal(const std::exception& error);

// Whether an error has stopped the program and is being reported.
bool stoppedByError();

// The error boundary: every place where the layer calls program code (load, tick, key, click)
// goes through here, so a run-time error never crosses Qt's event loop. Once an error
// has stopped the program, nothing more of it runs: a tick, a key or a click that comes while
// the report is open is dropped.
template <class Code>
void callProgram(Code&& code) {
    if (stoppedByError()) {
        return;
    }
    try {
        std::forward<Code>(code)();
    } catch (const RunTimeError& error) {
        reportFatal(error);
    } catch (const std::exception& error) {
        reportFatal(error);
    }
}

} // namespace ui
