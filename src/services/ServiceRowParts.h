#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// The pieces every service line is drawn with, so the catalogue and the confirmation look alike.
namespace ServiceRowParts {

// A plain-text label (server text is never rich text) under the outlet's name.
QLabel* label(const QString& name, const QRect& rect, const QString& style, QWidget* parent);
QLabel* imageView(const QRect& rect, QWidget* parent);
// The row's bottom hairline, "lineH".
QWidget* hairline(const QRect& rect, QWidget* parent);

} // namespace ServiceRowParts
