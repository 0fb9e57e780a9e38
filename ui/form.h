#pragma once

#include "ui/numbers.h"
#include "ui/program.h"

#include <QAccessible>
#include <QWidget>

#include <optional>

class QEventLoop;
class QKeyEvent;

namespace ui {

// A top-level window with a fixed client size in twips, a caption, a close box and no minimise
// or maximise button, placed by the desktop at every showing (ui/desktop.h). It is loaded in the
// program in place when it is made; unloading hides it for good and its owner destroys it (see
// FormSlot).
//
// A form names no owner window, modal or not: some desktops place, move and dim a window with
// its owner (GNOME Shell attaches a modal one to it). The desktop keeps a modal form in front.
class Form : public QWidget {
public:
    Form(const QString& caption, float clientWidth, float clientHeight,
         QAccessible::Role role = QAccessible::Window);

    // Runs the load handler; whoever holds the window calls it once, right after construction.
    void load();
    // Modeless: returns at once.
    void show();
    // Modal: returns when the window has been unloaded; meanwhile no other window takes input.
    void showModal();
    void unload();
    bool isLoaded() const { return loaded_.has_value(); }

protected:
    virtual void Form_Load() {}
    virtual void Form_KeyDown(Integer& KeyCode, Integer& Shift);

    bool event(QEvent* event) override;
    // The title-bar close box unloads the window; no handler of the program runs.
    void closeEvent(QCloseEvent* event) override;
    // Tells the desktop of a minimise: a window that has no minimise button does not stay
    // minimised either, where the desktop brings it back.
    void changeEvent(QEvent* event) override;

private:
    void keyDown(const QKeyEvent& key);

    std::optional<Program::LoadedWindow> loaded_;
    QEventLoop* modalLoop_ = nullptr;
};

} // namespace ui
