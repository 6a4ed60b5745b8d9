#pragma once

#include <QColor>
#include <QString>

// The app writes its colours as hex strings ("#1A9EF2", "0x333333", "eff4f7"). Anything that is not
// exactly six hex digits after an optional "0X" and then "#" prefix gives the clear colour, so a
// typo shows as a missing colour rather than a wrong one.
QColor colorWithHexString(const QString& hex, double alpha);

// An opaque colour written as a literal in the source.
inline QColor hexColor(const char* hex) {
    return colorWithHexString(QString::fromLatin1(hex), 1.0);
}
