// render_help_picture: draws the in-game help picture from a small text file.
//
// Usage: render_help_picture [--scale S] <text-file> <output.jpg|output.png>
//
// Line format of the text file (UTF-8):
//   "# text"    heading, larger bold type
//   "  text"    indented line (each further pair of spaces indents one more step)
//   ""          vertical space
//   anything    ordinary paragraph
// Long lines wrap within the picture width; wrapped lines keep their indentation.
// Tab characters split a body line into columns; consecutive lines with tabs and the same
// indentation are lined up as a table.
//
// The picture is a fixed 350 x 400 image, blue text on white. The help window puts a
// "Close" button over the lower right corner, so lines that reach down into that area
// are wrapped short of it. The program refuses to write a picture whose text does not fit.
//
// --scale S draws the same picture for a screen with S device pixels to a logical pixel: the
// text is laid out exactly as at scale 1 and only then drawn S times larger, so line breaks,
// places and colours stay those of the 350 x 400 picture while the glyphs are rasterised at
// the screen's resolution. The image is ceil(350 S) x ceil(400 S) pixels. The output format
// follows the file name: .jpg (quality 92) or .png (lossless, for the high-resolution
// copies, whose sharp edges a JPEG would blur).

#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 400;

// Text stays inside these bounds. The window showing the picture cuts off 3 pixels at the
// right and 2 at the bottom, so the margins there are generous.
constexpr qreal kLeft = 12;
constexpr qreal kTop = 12;
constexpr qreal kRight = kWidth - 12;
constexpr qreal kBottom = kHeight - 8;

// Area kept free for the window's "Close" button (which sits at 248..320 x 349..376),
// with some room around it.
const QRectF kButtonArea(236, 334, kWidth - 236, kHeight - 334);

constexpr int kBodyPixelSize = 13;
constexpr int kHeadingPixelSize = 17;
constexpr qreal kHeadingSpaceAfter = 4;
constexpr qreal kIndentStep = 18;
constexpr qreal kColumnGap = 10;        // between the columns of a table
constexpr qreal kLineGap = 5;           // extra leading between lines of a paragraph
constexpr qreal kBlankLineFactor = 0.7; // a blank line is this fraction of a body line

constexpr int kJpegQuality = 92;

const QColor kTextColor(0x1a, 0x3f, 0xb0);

const char* const kSinhalaRegular = "/usr/share/fonts/truetype/noto/NotoSansSinhala-Regular.ttf";
const char* const kSinhalaBold = "/usr/share/fonts/truetype/noto/NotoSansSinhala-Bold.ttf";

enum class Kind { Blank, Heading, Body };

struct Line {
    Kind kind = Kind::Blank;
    int indent = 0;
    QString text;
    QList<QTextOption::Tab> tabs; // column positions, relative to the line's left edge
};

void fail(const QString& message) {
    std::fprintf(stderr, "render_help_picture: %s\n", qPrintable(message));
}

std::vector<Line> parse(const QString& source) {
    std::vector<Line> lines;
    for (QString raw : source.split(QLatin1Char('\n'))) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        if (raw.trimmed().isEmpty()) {
            line.kind = Kind::Blank;
        } else if (raw.startsWith(QLatin1String("# "))) {
            line.kind = Kind::Heading;
            line.text = raw.mid(2).trimmed();
        } else {
            int spaces = 0;
            while (spaces < raw.size() && raw.at(spaces) == QLatin1Char(' '))
                ++spaces;
            line.kind = Kind::Body;
            line.indent = spaces / 2;
            line.text = raw.mid(spaces).trimmed();
        }
        lines.push_back(line);
    }
    // A final newline in the file is not meant as extra space.
    while (!lines.empty() && lines.back().kind == Kind::Blank)
        lines.pop_back();
    return lines;
}

// Loads a font file explicitly so the result does not depend on which fonts the system
// configuration prefers. Returns the family name, or an empty string on failure.
QString loadFont(const char* path) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    if (id < 0)
        return {};
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QFont makeFont(const QString& family, int pixelSize, bool bold) {
    QFont font;
    // Arrows and a few symbols are not in the Sinhala font; name the fallback rather than
    // leaving the choice to the system.
    font.setFamilies({family, QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool isTableRow(const Line& line) {
    return line.kind == Kind::Body && line.text.contains(QLatin1Char('\t'));
}

// Gives every run of consecutive table rows with the same indentation common tab stops, so
// that each column starts where the widest cell of the previous column ends.
void alignTables(std::vector<Line>& lines, const QFont& font) {
    const QFontMetricsF metrics(font);
    std::size_t begin = 0;
    while (begin < lines.size()) {
        if (!isTableRow(lines[begin])) {
            ++begin;
            continue;
        }
        std::size_t end = begin + 1;
        while (end < lines.size() && isTableRow(lines[end]) &&
               lines[end].indent == lines[begin].indent)
            ++end;

        QList<qreal> widths;
        for (std::size_t i = begin; i < end; ++i) {
            const QStringList cells = lines[i].text.split(QLatin1Char('\t'));
            // The last cell's width does not move any column.
            for (qsizetype c = 0; c + 1 < cells.size(); ++c) {
                if (widths.size() <= c)
                    widths.append(0);
                widths[c] = qMax(widths[c], metrics.horizontalAdvance(cells.at(c)));
            }
        }
        QList<QTextOption::Tab> tabs;
        qreal position = 0;
        for (const qreal width : widths) {
            position += width + kColumnGap;
            tabs.append(QTextOption::Tab(position, QTextOption::LeftTab));
        }
        for (std::size_t i = begin; i < end; ++i)
            lines[i].tabs = tabs;
        begin = end;
    }
}

// Lays out one paragraph starting at y, wrapping around the button area.
// Returns the y just below the paragraph.
qreal layoutParagraph(QTextLayout& layout, const QList<QTextOption::Tab>& tabs, qreal x, qreal y) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabs(tabs);
    layout.setTextOption(option);

    // Every line advances by the same amount and gets its baseline at the same offset, even
    // when a symbol from the fallback font changes the line's own ascent and descent.
    const QFontMetricsF metrics(layout.font());
    const qreal pitch = metrics.height() + kLineGap;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const bool besideButton = y + metrics.height() > kButtonArea.top();
        const qreal right = besideButton ? kButtonArea.left() : kRight;
        line.setLineWidth(right - x);
        line.setPosition(QPointF(x, y + metrics.ascent() - line.ascent()));
        y += pitch;
    }
    layout.endLayout();
    return y - kLineGap;
}

// Draws the laid-out text on white, scale device pixels to a logical one, in the given colour.
QImage draw(const std::vector<std::unique_ptr<QTextLayout>>& layouts, qreal scale,
            const QColor& ink) {
    QImage image(int(std::ceil(kWidth * scale)), int(std::ceil(kHeight * scale)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(ink);
    for (const auto& layout : layouts)
        layout->draw(&painter, QPointF(0, 0));
    return image;
}

// Turns text drawn in black into the picture's colours as an 8-bit image whose colour table
// runs from white to the text colour: each pixel's grey level is how much of it the glyphs
// cover, and the table gives that coverage as a tint. At most 256 colours, so the copy the
// program carries takes one byte a pixel.
QImage tinted(const QImage& coverage) {
    QImage image(coverage.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int grey = 0; grey < 256; ++grey) {
        const auto mix = [grey](int text) {
            return (text * (255 - grey) + 255 * grey + 127) / 255;
        };
        table.append(qRgb(mix(kTextColor.red()), mix(kTextColor.green()), mix(kTextColor.blue())));
    }
    image.setColorTable(table);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        uchar* out = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            out[x] = uchar(qGray(in[x]));
    }
    return image;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);

    QStringList args = QGuiApplication::arguments();
    qreal scale = 1;
    if (args.size() == 5 && args.at(1) == QLatin1String("--scale")) {
        bool ok = false;
        scale = args.at(2).toDouble(&ok);
        if (!ok || scale < 1 || scale > 4) {
            fail(QStringLiteral("--scale takes a number from 1 to 4"));
            return 2;
        }
        args.remove(1, 2);
    }
    if (args.size() != 3) {
        fail(QStringLiteral(
            "usage: render_help_picture [--scale S] <text-file> <output.jpg|output.png>"));
        return 2;
    }

    QFile input(args.at(1));
    if (!input.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(args.at(1), input.errorString()));
        return 1;
    }
    std::vector<Line> lines = parse(QString::fromUtf8(input.readAll()));

    const QString regular = loadFont(kSinhalaRegular);
    const QString bold = loadFont(kSinhalaBold);
    if (regular.isEmpty() || bold.isEmpty()) {
        fail(QStringLiteral("cannot load Noto Sans Sinhala (install fonts-noto-core)"));
        return 1;
    }
    const QFont bodyFont = makeFont(regular, kBodyPixelSize, false);
    const QFont headingFont = makeFont(bold, kHeadingPixelSize, true);
    alignTables(lines, bodyFont);
    const qreal blankHeight = QFontMetricsF(bodyFont).height() * kBlankLineFactor;

    std::vector<std::unique_ptr<QTextLayout>> layouts;
    qreal y = kTop;
    for (const Line& line : lines) {
        if (line.kind == Kind::Blank) {
            y += blankHeight;
            continue;
        }
        auto layout = std::make_unique<QTextLayout>(
            line.text, line.kind == Kind::Heading ? headingFont : bodyFont);
        y = layoutParagraph(*layout, line.tabs, kLeft + line.indent * kIndentStep, y);
        if (line.kind == Kind::Heading)
            y += kHeadingSpaceAfter;
        layouts.push_back(std::move(layout));
    }

    if (y > kBottom) {
        fail(QStringLiteral("text is %1 pixels too tall for the picture").arg(y - kBottom));
        return 1;
    }

    const bool png = args.at(2).endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    const QImage image =
        png ? tinted(draw(layouts, scale, Qt::black)) : draw(layouts, scale, kTextColor);
    QImageWriter writer(args.at(2), png ? "png" : "jpg");
    if (png) {
        writer.setQuality(0); // smallest file; PNG is lossless at every setting
    } else {
        writer.setQuality(kJpegQuality);
    }
    if (!writer.write(image)) {
        fail(QStringLiteral("cannot write %1: %2").arg(args.at(2), writer.errorString()));
        return 1;
    }
    std::printf("wrote %s (%dx%d), text ends at y=%.1f\n", qPrintable(args.at(2)), image.width(),
                image.height(), y);
    return 0;
}
