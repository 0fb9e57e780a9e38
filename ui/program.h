#pragma once

#include "ui/in_place.h"

namespace ui {

// What a program tells the runtime about itself at start-up. Each is a string literal.
struct ProgramInfo {
    const char* name;            // as players read it: Qt's application name, message box titles
    const char* command;         // as it is started: the start of its lines on standard error
    const char* desktopFileName; // its launcher entry's, by which desktops match its windows
    const char* errorHeadline;   // what the message box that reports an error says first
};

// The running program: main makes one once Qt's application object exists, and puts it in place
// (ScopedProgram); a test makes its own. It names the program to Qt, counts the loaded windows,
// and ends the program when none is left.
class Program {
public:
    explicit Program(const ProgramInfo& info);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const ProgramInfo& info() const { return info_; }
    int loadedWindows() const { return loadedWindows_; }

    // Counts a window as loaded for its own lifetime.
    class LoadedWindow {
    public:
        explicit LoadedWindow(Program& program);
        ~LoadedWindow();
        LoadedWindow(const LoadedWindow&) = delete;
        LoadedWindow& operator=(const LoadedWindow&) = delete;

        Program& program() const { return program_; }

    private:
        Program& program_;
    };

    // Ends the program when no window is loaded: Qt's event loop returns.
    void endIfNoWindowIsLeft() const;

private:
    ProgramInfo info_;
    int loadedWindows_ = 0;
};

// The program in place. Making a window while none is, is a fault of the program.
Program& program();

// Puts a program in place for its lifetime.
class ScopedProgram : public ScopedInPlace<Program> {
public:
    explicit ScopedProgram(Program& program);
};

} // namespace ui
