/*
 * Registers the bundled font files with Qt's font database the first time each family is asked
 * for, then builds the status, credit and home-page fonts from those families.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace ui {

namespace {

// If the resource fails to load, its id lists no families, so the name comes back empty and QFont
// falls back to Qt's default family.
QString family(const char* resource) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(resource));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

const QString& comicFamily() {
    static const QString name = family(":/assets/fonts/ComicNeue-Regular.otf");
    return name;
}

const QString& sansFamily() {
    static const QString name = [] {
        // The bold file is only registered here. The name kept is the regular file's family, which
        // creditFont then asks for in bold.
        family(":/assets/fonts/DejaVuSans-Bold.ttf");
        return family(":/assets/fonts/DejaVuSans.ttf");
    }();
    return name;
}

} // namespace

QFont statusFont() {
    QFont font(comicFamily());
    font.setPointSizeF(12);
    return font;
}

QFont creditFont() {
    QFont font(sansFamily());
    font.setPointSizeF(12);
    font.setBold(true);
    return font;
}

QFont homePageFont() {
    QFont font(sansFamily());
    font.setPointSizeF(9.75);
    return font;
}

} // namespace ui
