#include "ui/form.h"

#include "ui/accessible.h"
#include "ui/call_program.h"
#include "ui/frame_extents.h"
#include "ui/in_front.h"
#include "ui/key_repeats.h"
#include "ui/keys.h"
#include "ui/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace ui {

namespace {

int loadedForms = 0;

// The frame the window manager put round the last window we showed. A window's own frame is
// known only after it has been shown, so the next window is centred with this one.
QMargins lastFrame;

} // namespace

Form::Form(const QString& caption, float clientWidth, float clientHeight, QAccessible::Role role,
           Form* owner)
    // An owned window is the owner's dialog: X11 window managers learn of the owner only for
    // dialogs.
    : QWidget(owner, (owner != nullptr ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setAccessibleRole(*this, role);
    ++loadedForms;
    setWindowTitle(caption);
    setFixedSize(toPixels(clientWidth), toPixels(clientHeight));
    setAutoFillBackground(true);
}

Form::~Form() {
    if (loaded_) {
        --loadedForms;
    }
}

int Form::loadedCount() {
    return loadedForms;
}

void Form::load() {
    callProgram([this] { Form_Load(); });
}

void Form::show() {
    centreOnScreen();
    QWidget::show();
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
    loaded_ = false;
    --loadedForms;
    rememberFrame();
    hide();
    if (modalLoop_ != nullptr) {
        // The modal showing returns to its caller, which goes on.
        modalLoop_->quit();
    } else if (loadedForms == 0) {
        // The program ends when no window is left. Only a modeless window can be the last one
        // here: a modal one hands control back to the code that showed it.
        QCoreApplication::quit();
    }
}

void Form::Form_KeyDown(Integer& /*KeyCode*/, Integer& /*Shift*/) {
}

bool Form::event(QEvent* event) {
    if (isMergedRepeat(*event)) {
        return true; // a held key's repeat that joined the key-down still waiting before it
    }
    if (event->type() == QEvent::KeyPress) {
        // Every key, Tab included, goes to the key-down handler rather than to focus
        // navigation; auto-repeat arrives as repeated key-downs, but for those merged above.
        const auto* key = static_cast<QKeyEvent*>(event);
        Integer keyCode = virtualKeyCode(key->key(), key->modifiers());
        Integer shift = shiftState(key->modifiers());
        callProgram([&] { Form_KeyDown(keyCode, shift); });
        return true;
    }
    keepModalWindowInFront(*this, *event);
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event) {
    // While a modal window is open, the windows it blocks refuse to close. The X11 platform
    // drops the window manager's request before it gets here; the Wayland platform passes the
    // compositor's on.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != this) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void Form::changeEvent(QEvent* event) {
    comeBackFromMinimise(*this, *event);
    QWidget::changeEvent(event);
}

void Form::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // The frame the window manager puts round the window: known once the window has been
    // shown; before that the window manager is asked, or else the last window's frame serves.
    QMargins frame = lastFrame;
    if (frameGeometry() != geometry()) {
        frame = frameMargins();
    } else if (const std::optional<QMargins> asked = requestFrameExtents(*this)) {
        frame = *asked;
    }
    const QSize outer = size().grownBy(frame);
    const QPoint outerTopLeft = available.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // Placing the client area (rather than move(), which places the frame) means the same
    // thing whether or not the toolkit has learnt of the frame yet.
    setGeometry(QRect(outerTopLeft + QPoint(frame.left(), frame.top()), size()));
}

QMargins Form::frameMargins() const {
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void Form::rememberFrame() const {
    if (isVisible() && frameGeometry() != geometry()) {
        lastFrame = frameMargins();
    }
}

} // namespace ui
