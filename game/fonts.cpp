#include "game/fonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <QString>
#include <QStringList>

namespace game {

namespace {

// Registers a font from the resources. An uncompressed one is handed to QFontDatabase where it
// lies in the executable: registering it by name would copy the whole font onto the heap for good.
int addFont(const QString& resource) {
    const QResource font(resource);
    if (font.isValid() && font.compressionAlgorithm() == QResource::NoCompression) {
        return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(font.data()), qsizetype(font.size())));
    }
    return QFontDatabase::addApplicationFont(resource);
}

QString family(const char* resource) {
    const int id = addFont(QString::fromUtf8(resource));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

const QString& comicFamily() {
    static const QString name = family(":/assets/fonts/ComicNeue-Regular.otf");
    return name;
}

const QString& sansFamily() {
    static const QString name = [] {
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

} // namespace game
