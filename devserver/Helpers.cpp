/*
 * Shared conversions for every area: money as text, character counts, comma-separated id lists,
 * times, region names, random hex and hashes. Only regionName touches the database.
 */
#include "Helpers.h"

#include "Db.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace helpers {

// The amount is formatted to two decimals first, then trailing zeros and a bare point are cut, so
// 1230 becomes 12.30 and then 12.3.
QString yuanText(qint64 fen) {
    QString text = QString::number(double(fen) / 100.0, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

qsizetype characters(const QString& text) {
    return text.toUcs4().size();
}

// Each entry must be 1 to 18 digits, which always fits a qint64. An empty entry, as in 12,,15 or
// after a trailing comma, or a sign or a space, refuses the whole list. Empty text is an empty
// list.
std::optional<std::vector<qint64>> idList(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("\\A\\d{1,18}\\z"));
    std::vector<qint64> ids;
    if (text.isEmpty())
        return ids;
    for (const QString& part : text.split(u',')) {
        if (!digits.match(part).hasMatch())
            return std::nullopt;
        ids.push_back(part.toLongLong());
    }
    return ids;
}

QString formatTime(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatDate(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd"));
}

// An unknown code gives an empty string.
QString regionName(Db& db, const QString& code) {
    auto row = db.query("SELECT name FROM regions WHERE code = ?", {code});
    return row.next() ? row.text("name") : QString();
}

// The text is twice as long as bytes: 16 bytes give 32 hex digits.
QString randomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    for (auto& byte : data)
        byte = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString sha256Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace helpers
