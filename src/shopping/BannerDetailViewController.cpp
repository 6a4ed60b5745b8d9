/*
 * Names the banner page's web view and its load-failure text; no title.
 */
#include "shopping/BannerDetailViewController.h"

BannerDetailViewController::BannerDetailViewController(QWidget* parent)
    : LinkPageViewController(QStringLiteral("contentWebView"), QStringLiteral("加载失败..."), parent) {}
