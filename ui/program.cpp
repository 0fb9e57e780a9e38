#include "ui/program.h"

#include <QApplication>
#include <QtGlobal>

namespace ui {

namespace {

Program*& inPlace() {
    static Program* current = nullptr;
    return current;
}

} // namespace

Program::Program(const ProgramInfo& info) : info_(info) {
    QApplication::setApplicationName(QString::fromUtf8(info.name));
    // Wayland shells find the icon and group the windows with the launcher by its name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(info.desktopFileName));
    // The windows decide when the program ends (endIfNoWindowIsLeft): between one window and the
    // next, a startup window and the main one, none may be open, and that must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
}

Program::LoadedWindow::LoadedWindow(Program& program) : program_(program) {
    ++program_.loadedWindows_;
}

Program::LoadedWindow::~LoadedWindow() {
    --program_.loadedWindows_;
}

void Program::endIfNoWindowIsLeft() const {
    if (loadedWindows_ == 0) {
        QCoreApplication::quit();
    }
}

Program& program() {
    Program* current = inPlace();
    if (current == nullptr) {
        qFatal("No ui::Program is in place: main makes one and puts it in place first.");
    }
    return *current;
}

ScopedProgram::ScopedProgram(Program& program) : ScopedInPlace(inPlace(), program) {
}

} // namespace ui
