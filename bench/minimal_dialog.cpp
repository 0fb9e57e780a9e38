// The yardstick for start-up time and memory: the smallest Qt Widgets program that shows a
// window, one fixed-size dialog with nothing in it, the size of the game's help window.
#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Minimal dialog"));
    dialog.setFixedSize(347, 398);
    dialog.show();
    return QApplication::exec();
}
