/*
 * Adds, finds and removes the round count badge that sits over a tab bar item. Badges are found by
 * tag among the bar's children rather than stored anywhere. Because of that, showing a badge first
 * removes any old one with the same tag.
 */
#include "app/UITabBarBage.h"

#include "platform/WidgetTag.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <cmath>

QLabel* showBadgeOnItemIndex(QWidget* tabBar, int index) {
    removeBadgeOnItemIndex(tabBar, index);
    auto* badge = new QLabel(tabBar);
    badge->setTextFormat(Qt::PlainText);
    QFont font = badge->font();
    font.setPixelSize(10);
    badge->setFont(font);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; border-radius: 8px; }")
                             .arg(colorWithHexString(QStringLiteral("#ffc108"), 1.0).name()));
    WidgetTag::setTag(badge, kTabBarBadgeBaseTag + index);
    // The bar is treated as four equal items, and the badge sits 0.6 of the way across its item.
    // For item 2 on a 400 by 49 bar, ratio 0.65 gives x = ceil(260 - 5) = 255 and y = ceil(2.45) =
    // 3.
    const float ratio = float((index + 0.6) * 0.25);
    const float x = std::ceil(float(ratio * tabBar->width()) - 5.0f);
    const float y = std::ceil(float(tabBar->height() * 0.05));
    badge->setGeometry(int(x), int(y), 16, 16);
    badge->show();
    badge->raise();
    return badge;
}

void hideBadgeOnItemIndex(QWidget* tabBar, int index) {
    removeBadgeOnItemIndex(tabBar, index);
}

// Every direct child carrying the item's tag is removed, so duplicates go as well.
void removeBadgeOnItemIndex(QWidget* tabBar, int index) {
    const int tag = kTabBarBadgeBaseTag + index;
    for (QWidget* child : tabBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (WidgetTag::tag(child) == tag) {
            // Gone at once, so that a recount in the same turn of the event loop finds no badge.
            child->setParent(nullptr);
            child->deleteLater();
        }
    }
}

QLabel* badgeOnItemIndex(QWidget* tabBar, int index) {
    return qobject_cast<QLabel*>(WidgetTag::viewWithTag(tabBar, kTabBarBadgeBaseTag + index));
}
