#pragma once

// Small conversions that every area shares: money in fen, times as the app shows them, region
// names and random secrets.
#include <QString>
#include <cmath>
#include <optional>
#include <vector>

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

// No list a customer sends is longer than the largest page the lists give: an order's lines are
// what one screen holds.
constexpr qsizetype kMaxListLength = 100;
// A bulk delete acts on the rows the app has loaded, and its 全选 takes every page scrolled so far,
// which can be more than one page; the cap keeps a hostile list cheap all the same.
constexpr qsizetype kMaxDeleteLength = 1000;
// The number of entries of a comma-separated list, counted without reading them, so that a list of
// a million ids is turned away after one pass over its text.
inline qsizetype listLength(const QString& text) {
    return text.isEmpty() ? 0 : text.count(u',') + 1;
}
// The ids of a comma-separated list as the app writes it ("12,15"), in their order and repeats
// kept; nothing when one entry is not a whole number.
std::optional<std::vector<qint64>> idList(const QString& text);

// Hex text of `bytes` random bytes from the system's generator.
QString randomHex(int bytes);
QString sha256Hex(const QString& text);

} // namespace helpers
