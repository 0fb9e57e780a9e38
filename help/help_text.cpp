/*
 * Builds the help picture's screen-reader description from two text resources, Sinhala then
 * English, joined by one blank line, each cleaned line by line through readableText.
 */
#include "help/help_text.h"

#include <QFile>
#include <QStringList>

namespace help {

namespace {

// An unreadable resource gives an empty string, which leaves its half of the description empty.
QString resourceText(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString readableLine(QString line) {
    if (line.startsWith(QLatin1String("# "))) {
        line.remove(0, 2);
    }
    line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return line.simplified();
}

} // namespace

QString readableText(const QString& source) {
    QStringList lines;
    for (const QString& raw : source.split(QLatin1Char('\n'))) {
        const QString line = readableLine(raw);
        // A blank line is kept only after a non-blank one, so leading blanks vanish and each run
        // of blanks becomes one.
        if (!line.isEmpty() || (!lines.isEmpty() && !lines.last().isEmpty())) {
            lines.append(line);
        }
    }
    while (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines.join(QLatin1Char('\n'));
}

QString helpPictureDescription() {
    return readableText(resourceText(":/assets/help.txt")) + QStringLiteral("\n\n") +
           readableText(resourceText(":/assets/help-en.txt"));
}

} // namespace help
