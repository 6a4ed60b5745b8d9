/*
 * Every setter stores its value and emits changed, even when nothing differs, and the bar showing
 * this item then rebuilds itself completely.
 */
#include "platform/NavigationItem.h"

void NavigationItem::setTitle(const QString& title) {
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view) {
    m_titleView = view;
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(std::optional<BarButtonItem> item) {
    m_left = std::move(item);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(std::optional<BarButtonItem> item) {
    m_right = std::move(item);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
    m_hidesBackButton = hides;
    emit changed();
}
