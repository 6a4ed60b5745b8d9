/*
 * Names the activity page's web view and its load-failure text, and sets the title.
 */
#include "shopping/ActivityDisplayViewController.h"

ActivityDisplayViewController::ActivityDisplayViewController(QWidget* parent)
    : LinkPageViewController(QStringLiteral("displayWebView"), QStringLiteral("加载失败！"), parent) {
    setTitle(QStringLiteral("活动详情"));
}
