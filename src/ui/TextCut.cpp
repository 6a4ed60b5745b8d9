#include "ui/TextCut.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace {

// Every place between two characters of `text` as a reader sees them, the start and end
// included, in order.
std::vector<qsizetype> graphemeBoundaries(const QString& text) {
    std::vector<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        boundaries.push_back(at);
    return boundaries;
}

} // namespace

QString TextCut::cutToLength(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text;
    if (maxLength <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(maxLength);
    const qsizetype end = finder.isAtBoundary() ? maxLength : finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, end));
}

QString TextCut::elidedToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    const std::vector<qsizetype> boundaries = graphemeBoundaries(text);
    // The widths of the starts grow with their length: the first start that no longer fits
    // with the ellipsis ends the search.
    const auto tooWide = std::partition_point(boundaries.begin(), boundaries.end(), [&](qsizetype end) {
        return metrics.horizontalAdvance(text.left(end) + ellipsis) <= width;
    });
    const qsizetype end = tooWide == boundaries.begin() ? 0 : *std::prev(tooWide);
    return text.left(end) + ellipsis;
}
