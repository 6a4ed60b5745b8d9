#pragma once

class QWidget;

// An integer mark on a widget, so that code which did not create a widget can find it again
// among its parent's direct children (badge labels on the tab bar).
namespace WidgetTag {

void setTag(QWidget* widget, int tag);
// 0 for a widget that was never tagged.
int tag(const QWidget* widget);
// The first direct child with the tag, or null.
QWidget* viewWithTag(const QWidget* parent, int tag);

} // namespace WidgetTag
