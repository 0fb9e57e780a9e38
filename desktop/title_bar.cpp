#include "desktop/title_bar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace desktop {

namespace {

// GNOME's light title bar: its colours, and a round close box that lights up under the pointer.
const QColor barColour(0xeb, 0xeb, 0xeb);
const QColor edgeColour(0xcd, 0xcd, 0xcd);
const QColor textColour(0x2e, 0x34, 0x36);
const QColor hoverColour(0xd6, 0xd6, 0xd6);
const QColor pressedColour(0xc0, 0xc0, 0xc0);
constexpr int closeBoxSide = 24;
constexpr int closeBoxMargin = (TitleBar::barHeight - closeBoxSide) / 2;
constexpr qreal crossHalf = 4.5;

class CloseBox final : public QAbstractButton {
public:
    explicit CloseBox(QWidget& bar) : QAbstractButton(&bar) {
        setAccessibleName(QStringLiteral("Close"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        resize(closeBoxSide, closeBoxSide);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? pressedColour : hoverColour);
            painter.drawEllipse(QRectF(rect()));
        }
        painter.setPen(QPen(textColour, 1.5, Qt::SolidLine, Qt::RoundCap));
        const QPointF centre = QRectF(rect()).center();
        const QPointF down(crossHalf, crossHalf);
        const QPointF up(crossHalf, -crossHalf);
        painter.drawLine(centre - down, centre + down);
        painter.drawLine(centre - up, centre + up);
    }
};

// The window's client area moves down below the bar, keeping its size.
void makeRoomAtTop(QWidget& window) {
    if (window.layout() != nullptr) {
        // A QMessageBox lays itself out, and sizes itself as it opens, in the room its margins
        // leave.
        window.setContentsMargins(window.contentsMargins() +
                                  QMargins(0, TitleBar::barHeight, 0, 0));
        return;
    }
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->move(child->pos() + QPoint(0, TitleBar::barHeight));
    }
    // The program's windows have a fixed size, which the bar adds to.
    window.setFixedSize(window.size() + QSize(0, TitleBar::barHeight));
}

} // namespace

void TitleBar::addTo(QWidget& window) {
    if (of(window) != nullptr) {
        return;
    }
    // Frameless alone: a window that still asks for a title-bar button gets Qt's title bar too,
    // the frameless hint dropped.
    window.setWindowFlags((window.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    makeRoomAtTop(window);
    new TitleBar(window); // the window owns it, as its child
}

TitleBar* TitleBar::of(const QWidget& window) {
    return window.findChild<TitleBar*>(QString(), Qt::FindDirectChildrenOnly);
}

TitleBar::TitleBar(QWidget& window)
    : QWidget(&window), window_(window), closeBox_(new CloseBox(*this)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Title bar"));
    connect(closeBox_, &QAbstractButton::clicked, &window_, &QWidget::close);
    window_.installEventFilter(this);
    fitWidth();
}

void TitleBar::fitWidth() {
    setGeometry(0, 0, window_.width(), barHeight);
    closeBox_->move(width() - closeBoxMargin - closeBoxSide, closeBoxMargin);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Resize) {
        fitWidth();
    } else if (watched == &window_ && event->type() == QEvent::WindowTitleChange) {
        update();
    }
    return false;
}

void TitleBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), barColour);
    painter.fillRect(QRect(0, barHeight - 1, width(), 1), edgeColour);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(textColour);
    // Centred on the window, kept clear of the close box at the right.
    const int clear = closeBoxSide + 2 * closeBoxMargin;
    const QRect text = rect().adjusted(clear, 0, -clear, -1);
    painter.drawText(
        text, Qt::AlignCenter,
        painter.fontMetrics().elidedText(window_.windowTitle(), Qt::ElideRight, text.width()));
}

bool TitleBar::event(QEvent* event) {
    if (event->type() == QEvent::Enter) {
        keyboard_ = window_.focusWidget();
    }
    return QWidget::event(event);
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // Qt has handed the keyboard to the window itself, the first of the bar's ancestors that
    // takes it at a click; a press on a title bar leaves it where it was.
    if (keyboard_ != nullptr) {
        keyboard_->setFocus(Qt::OtherFocusReason);
    }
    if (event->button() == Qt::LeftButton && window_.windowHandle() != nullptr) {
        window_.windowHandle()->startSystemMove();
    }
}

} // namespace desktop
