#pragma once

#include "ui/run_time_error.h"

#include <exception>
#include <utility>

namespace ui {

// Reports an error that stopped the program, to the player in a message box and on standard
// error, and ends the process with a non-zero status.
[[noreturn]] void reportFatal(const RunTimeError& error);
[[noreturn]] void reportFatal(const std::exception& error);

// The error boundary: every place where the layer calls program code (load, tick, key, click)
// goes through here, so a run-time error never crosses the toolkit's event loop.
template <class Code>
void callProgram(Code&& code) {
    try {
        std::forward<Code>(code)();
    } catch (const RunTimeError& error) {
        reportFatal(error);
    } catch (const std::exception& error) {
        reportFatal(error);
    }
}

} // namespace ui
