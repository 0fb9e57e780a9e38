#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace desktop {

// The title bar the program draws itself at the top of a window that no one else gives one
// (desktop/compositor.h): the window's title, and a close box alone. A drag on it moves the
// window, as the window manager's own title bar does; its close box asks the window to close,
// as the window manager's does. Neither takes the keyboard focus, so the keys go where they went
// without it.
class TitleBar final : public QWidget {
    // The meta-object tells a window's bar apart from its other children.
    Q_OBJECT

public:
    // Logical pixels.
    static constexpr int barHeight = 32;

    // Gives the window a title bar of its own, once, before it is first shown: the window draws
    // no other (it becomes frameless) and grows by the bar's height, and its client area, moved
    // down below the bar, keeps its size and contents.
    static void addTo(QWidget& window);

    // The title bar that addTo gave the window, if any.
    static TitleBar* of(const QWidget& window);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TitleBar(QWidget& window);
    void fitWidth();

    QWidget& window_;
    QAbstractButton* closeBox_; // the bar's child
    // What had the keyboard as the pointer came onto the bar.
    QPointer<QWidget> keyboard_;
};

} // namespace desktop
