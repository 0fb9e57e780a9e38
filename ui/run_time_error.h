#pragma once

#include <stdexcept>
#include <string>

namespace ui {

// The errors that stop the program. Program code never catches them: the error boundary
// (callProgram) reports them to the player and ends the process.
enum class ErrorCode {
    Overflow = 1,
    FloatingPoint = 2,
    ElementNotLoaded = 3,
    ElementAlreadyLoaded = 4,
    InvalidPropertyValue = 5,
    DivisionByZero = 6,
};

// A plain description of the error, shown to the player next to its number.
const char* describe(ErrorCode code);

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(ErrorCode code);
    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

} // namespace ui
