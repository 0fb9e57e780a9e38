// The second yardstick: the empty dialog with one push button captioned "Close", placed and
// sized as the help window's (248, 349, 72 x 27). It draws text, so it loads the font
// database, FreeType and HarfBuzz as every program that shows a word must. The button's size
// is fixed, as the help window's is, so its text need not be measured before the window maps.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Button dialog"));
    dialog.setFixedSize(347, 398);
    QPushButton close(QStringLiteral("Close"), &dialog);
    close.setGeometry(248, 349, 72, 27);
    close.setFocus();
    dialog.show();
    return QApplication::exec();
}
