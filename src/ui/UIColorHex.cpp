#include "ui/UIColorHex.h"

namespace {

int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Reads a pair the way a number scanner does: leading blanks are skipped and reading stops at the
// first character that is not a hex digit, so "3G" reads as 3. A pair with no digit at all reads 0.
int scanHexPair(QStringView pair) {
    qsizetype i = 0;
    while (i < pair.size() && pair[i].isSpace())
        ++i;
    int value = 0;
    for (; i < pair.size(); ++i) {
        const int digit = hexDigit(pair[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

double component(QStringView pair) {
    // Single precision first, as the colours were always computed, then widened.
    return static_cast<double>(static_cast<float>(scanHexPair(pair)) / 255.0f);
}

} // namespace

QColor colorWithHexString(const QString& hex, double alpha) {
    QString s = hex.trimmed().toUpper();
    if (s.size() < 6)
        return QColor(Qt::transparent);
    if (s.startsWith(QLatin1String("0X")))
        s.remove(0, 2);
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    if (s.size() != 6)
        return QColor(Qt::transparent);
    const QStringView digits(s);
    return QColor::fromRgbF(component(digits.mid(0, 2)), component(digits.mid(2, 2)),
                            component(digits.mid(4, 2)), alpha);
}
