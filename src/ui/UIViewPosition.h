#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

// Reads and changes one part of a widget's frame (its geometry in the parent) without the caller
// taking the frame apart. Every setter writes one whole new frame and changes nothing else; lengths
// are points, and a widget's geometry holds whole points, so a setter rounds to the nearest one.
QPointF frameOrigin(const QWidget* view);
void setFrameOrigin(QWidget* view, QPointF origin);
QSizeF frameSize(const QWidget* view);
void setFrameSize(QWidget* view, QSizeF size);
double frameX(const QWidget* view);
void setFrameX(QWidget* view, double x);
double frameY(const QWidget* view);
void setFrameY(QWidget* view, double y);
double frameWidth(const QWidget* view);
void setFrameWidth(QWidget* view, double width);
double frameHeight(const QWidget* view);
void setFrameHeight(QWidget* view, double height);
double frameRight(const QWidget* view);
void setFrameRight(QWidget* view, double right);
double frameBottom(const QWidget* view);
void setFrameBottom(QWidget* view, double bottom);
double boundsWidth(const QWidget* view);
double boundsHeight(const QWidget* view);

// Centring truncates the offset toward zero: (100 - 33) / 2 places a view at 33, and a view wider
// than its container at the truncated negative offset.
void addCenteredSubview(QWidget* container, QWidget* subview);
void moveToCenterOfSuperview(QWidget* view);
void centerVerticallyInSuperview(QWidget* view);
void centerHorizontallyInSuperview(QWidget* view);
