/*
 * Frame-style accessors in doubles over a QWidget's integer geometry. Each setter rebuilds the
 * whole rectangle through setFrame and keeps the parts it does not set. The centring helpers move
 * a widget within its parent's size without resizing it.
 */
#include "ui/UIViewPosition.h"

#include <QWidget>
#include <cmath>

namespace {

int whole(double length) {
    // Rounds half away from zero: 10.5 gives 11, and -2.5 gives -3.
    return static_cast<int>(std::lround(length));
}

void setFrame(QWidget* view, double x, double y, double width, double height) {
    view->setGeometry(whole(x), whole(y), whole(width), whole(height));
}

int centredOffset(int containerLength, int ownLength) {
    // Truncates toward zero: 101 and 50 give 25, and a child larger than its container gets a
    // negative offset, so 50 and 101 give -25.
    return static_cast<int>((containerLength - ownLength) * 0.5);
}

} // namespace

QPointF frameOrigin(const QWidget* view) {
    return view->geometry().topLeft();
}

void setFrameOrigin(QWidget* view, QPointF origin) {
    setFrame(view, origin.x(), origin.y(), view->width(), view->height());
}

QSizeF frameSize(const QWidget* view) {
    return view->size();
}

void setFrameSize(QWidget* view, QSizeF size) {
    setFrame(view, view->x(), view->y(), size.width(), size.height());
}

double frameX(const QWidget* view) {
    return view->x();
}

void setFrameX(QWidget* view, double x) {
    setFrame(view, x, view->y(), view->width(), view->height());
}

double frameY(const QWidget* view) {
    return view->y();
}

void setFrameY(QWidget* view, double y) {
    setFrame(view, view->x(), y, view->width(), view->height());
}

double frameWidth(const QWidget* view) {
    return view->width();
}

void setFrameWidth(QWidget* view, double width) {
    setFrame(view, view->x(), view->y(), width, view->height());
}

double frameHeight(const QWidget* view) {
    return view->height();
}

void setFrameHeight(QWidget* view, double height) {
    setFrame(view, view->x(), view->y(), view->width(), height);
}

double frameRight(const QWidget* view) {
    return view->x() + view->width();
}

void setFrameRight(QWidget* view, double right) {
    // The width is kept, so a right edge of 200 on a 50-wide view puts x at 150.
    setFrame(view, right - view->width(), view->y(), view->width(), view->height());
}

double frameBottom(const QWidget* view) {
    return view->y() + view->height();
}

void setFrameBottom(QWidget* view, double bottom) {
    setFrame(view, view->x(), bottom - view->height(), view->width(), view->height());
}

double boundsWidth(const QWidget* view) {
    return view->rect().width();
}

double boundsHeight(const QWidget* view) {
    return view->rect().height();
}

void addCenteredSubview(QWidget* container, QWidget* subview) {
    // Placed from the container's size before it is parented, then shown, since a widget added to
    // a parent that is already visible stays hidden until it is shown.
    subview->move(centredOffset(container->width(), subview->width()),
                  centredOffset(container->height(), subview->height()));
    subview->setParent(container);
    subview->show();
}

void moveToCenterOfSuperview(QWidget* view) {
    const QWidget* superview = view->parentWidget();
    // Without a parent widget nothing moves; the two one-axis helpers below behave the same way.
    if (!superview)
        return;
    view->move(centredOffset(superview->width(), view->width()),
               centredOffset(superview->height(), view->height()));
}

void centerVerticallyInSuperview(QWidget* view) {
    if (const QWidget* superview = view->parentWidget())
        view->move(view->x(), centredOffset(superview->height(), view->height()));
}

void centerHorizontallyInSuperview(QWidget* view) {
    if (const QWidget* superview = view->parentWidget())
        view->move(centredOffset(superview->width(), view->width()), view->y());
}
