/*
 * Keeps an integer in a dynamic "tag" property on a widget; viewWithTag looks only at the parent's
 * direct children and returns the first one whose tag matches.
 */
#include "platform/WidgetTag.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kTagProperty = "tag";
}

namespace WidgetTag {

void setTag(QWidget* widget, int tag) {
    if (widget)
        widget->setProperty(kTagProperty, tag);
}

int tag(const QWidget* widget) {
    // An untagged widget has no such property, and the invalid value reads as 0, so
    // viewWithTag(parent, 0) finds the first untagged child.
    return widget ? widget->property(kTagProperty).toInt() : 0;
}

QWidget* viewWithTag(const QWidget* parent, int tag) {
    if (!parent)
        return nullptr;
    for (auto* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (WidgetTag::tag(child) == tag)
            return child;
    }
    return nullptr;
}

} // namespace WidgetTag
