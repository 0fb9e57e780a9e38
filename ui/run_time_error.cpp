/*
 * Turns each error code into the text reported to the player. That text becomes the exception's
 * what() message, and the exception keeps the code beside it.
 */
#include "ui/run_time_error.h"

namespace ui {

const char* describe(ErrorCode code) {
    switch (code) {
    case ErrorCode::Overflow:
        return "Overflow";
    case ErrorCode::FloatingPoint:
        return "Floating-point error";
    case ErrorCode::ElementNotLoaded:
        return "Control array element not loaded";
    case ErrorCode::ElementAlreadyLoaded:
        return "Control array element already loaded";
    case ErrorCode::InvalidPropertyValue:
        return "Invalid property value";
    case ErrorCode::DivisionByZero:
        return "Division by zero";
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return "Unknown error";
}

RunTimeError::RunTimeError(ErrorCode code) : std::runtime_error(describe(code)), code_(code) {
}

} // namespace ui
