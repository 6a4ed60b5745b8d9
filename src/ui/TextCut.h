#pragma once

#include <QString>

class QFontMetrics;

// The one rule for shortening text the customer typed or the server sent: a cut falls only
// between two characters as a reader sees them (grapheme clusters), never inside one, so an
// accent stays on its letter, a flag or a family emoji stays whole, and a keycap keeps its frame.
class TextCut final {
public:
    // The longest start of `text` that ends between two characters and holds at most `maxLength`
    // UTF-16 units (the unit that length limits count in).
    static QString cutToLength(const QString& text, qsizetype maxLength);

    // `text` as it fits `width` pixels in one line of `metrics`' font: whole, or the longest start
    // cut as above followed by "…".
    static QString elidedToWidth(const QString& text, const QFontMetrics& metrics, int width);
};
