#include "ui/form.h"

#include "ui/accessible.h"
#include "ui/call_program.h"
#include "ui/desktop.h"
#include "ui/keys.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>

namespace ui {

Form::Form(const QString& caption, float clientWidth, float clientHeight, QAccessible::Role role)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      loaded_(std::in_place, program()) {
    setAccessibleRole(*this, role);
    setWindowTitle(caption);
    setFixedSize(toPixels(clientWidth), toPixels(clientHeight));
    setAutoFillBackground(true);
    // A form with no control that takes the keyboard has it itself, so that a screen reader is
    // told where the keyboard went as the window becomes active.
    setFocusPolicy(Qt::StrongFocus);
}

void Form::load() {
    callProgram([this] { Form_Load(); });
}

void Form::show() {
    desktop().showWindow(*this);
}

void Form::showModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!loaded_) {
        return;
    }
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
}

void Form::unload() {
    if (!loaded_) {
        return;
    }
    const Program& loadedIn = loaded_->program();
    loaded_.reset();
    hide();
    if (modalLoop_ != nullptr) {
        // The modal showing returns to its caller, which goes on.
        modalLoop_->quit();
    } else {
        // Only a modeless window can be the program's last one here: a modal one hands control
        // back to the code that showed it.
        loadedIn.endIfNoWindowIsLeft();
    }
}

void Form::Form_KeyDown(Integer& /*KeyCode*/, Integer& /*Shift*/) {
}

bool Form::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (desktop().reachesKeyDown(key)) {
            keyDown(key);
        }
        if (type == QEvent::KeyPress) {
            return true; // no key goes to focus navigation, Tab included
        }
    } else if (type == QEvent::WindowActivate) {
        desktop().windowActivated(*this);
    }
    return QWidget::event(event);
}

void Form::keyDown(const QKeyEvent& key) {
    Integer keyCode = virtualKeyCode(key.key(), key.modifiers());
    Integer shift = shiftState(key.modifiers());
    callProgram([&] { Form_KeyDown(keyCode, shift); });
}

void Form::closeEvent(QCloseEvent* event) {
    // While a modal window is open, the windows it blocks refuse to close: Qt's X11 plugin drops
    // the window manager's request before it gets here, but its Wayland plugin passes it on.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != this) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void Form::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        desktop().windowStateChanged(*this);
    }
    QWidget::changeEvent(event);
}

} // namespace ui
