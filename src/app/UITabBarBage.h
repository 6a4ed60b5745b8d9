#pragma once

class QLabel;
class QWidget;

// The count badges of a tab bar: item i's badge is a label that is a direct child of the bar,
// tagged 888 + i, so that it can be found again without being kept anywhere.
constexpr int kTabBarBadgeBaseTag = 888;

// Removes item i's badge and adds a new empty one; the caller sets its text.
QLabel* showBadgeOnItemIndex(QWidget* tabBar, int index);
void hideBadgeOnItemIndex(QWidget* tabBar, int index);
void removeBadgeOnItemIndex(QWidget* tabBar, int index);
// Item i's badge, or nothing.
QLabel* badgeOnItemIndex(QWidget* tabBar, int index);
