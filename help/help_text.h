#pragma once

#include <QString>

namespace help {

// The help picture's text as a screen reader reads it: the picture's own words (Sinhala), then
// the same in English, because few screen-reader voices speak Sinhala.
QString helpPictureDescription();

// A text in the help picture's line format (tools/help_picture) as plain lines to be read:
// headings without their mark, indents and table columns as single spaces, runs of blank lines
// as one.
QString readableText(const QString& source);

} // namespace help
