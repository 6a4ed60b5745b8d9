#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Labels of rows and pages laid out in code. They show plain text, as most of them carry the
// server's texts.
QLabel* plainLabel(const QString& objectName, QWidget* parent, const QRect& frame, int pixelSize,
                   bool bold = false);
// One line of a fixed-width label: a text too long for it ends in "…" after its last whole
// character that fits.
void setElidedText(QLabel* label, const QString& text);
// Both roles a label may draw its text in carry the colour.
void setLabelTextColor(QLabel* label, const QColor& color);
// An opaque background of one colour, for plain container views and hairlines.
void fillBackground(QWidget* view, const QColor& color);
