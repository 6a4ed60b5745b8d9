#pragma once

// Small conversions that every area shares: money in fen, times as the app shows them, region
// names and random secrets.
#include <QString>
#include <cmath>

class Db;

namespace helpers {

inline double yuan(qint64 fen) {
    return double(fen) / 100.0;
}
inline qint64 fen(double yuan) {
    return qint64(std::llround(yuan * 100.0));
}
// "20" for 2000, "1.5" for 150: the text form of prices the app shows as sent.
QString yuanText(qint64 fen);

QString formatTime(qint64 secs);
QString formatDate(qint64 secs);

QString regionName(Db& db, const QString& code);

// Lengths as a person counts them: an emoji is one character, not two UTF-16 units.
qsizetype characters(const QString& text);
// The limit of free text that the app's forms do not limit themselves.
constexpr qsizetype kMaxFreeText = 200;
inline bool isShortText(const QString& text) {
    return characters(text) <= kMaxFreeText;
}

// Hex text of `bytes` random bytes from the system's generator.
QString randomHex(int bytes);
QString sha256Hex(const QString& text);

} // namespace helpers
