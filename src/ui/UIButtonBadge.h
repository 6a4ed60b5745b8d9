#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

class QAbstractButton;
class QLabel;
class BadgeLabel;

// A count badge that any button can carry: a label at the button's top right that grows with its
// text, bounces when its value changes and shrinks away when the value is cleared. Everything hangs
// on the button itself (the settings are its properties; the label, named "badge", stands beside
// it and goes with it), so no button needs a subclass. A setting reads 0 (or false) until it is set.
//
// Creating a badge applies the defaults to every setting, so a caller sets its own sizes, origin and
// colours after the first value. A null value removes the badge, and so does "0" while
// shouldHideBadgeAtZero is on; an empty value is shown (as a dot when the sizes are small).
BadgeLabel* badge(const QAbstractButton* button);
QString badgeValue(const QAbstractButton* button);
void setBadgeValue(QAbstractButton* button, const QString& value);

QColor badgeBGColor(const QAbstractButton* button);
void setBadgeBGColor(QAbstractButton* button, const QColor& color);
QColor badgeTextColor(const QAbstractButton* button);
void setBadgeTextColor(QAbstractButton* button, const QColor& color);
QFont badgeFont(const QAbstractButton* button);
void setBadgeFont(QAbstractButton* button, const QFont& font);
double badgePadding(const QAbstractButton* button);
void setBadgePadding(QAbstractButton* button, double padding);
double badgeMinSize(const QAbstractButton* button);
void setBadgeMinSize(QAbstractButton* button, double minSize);
double badgeOriginX(const QAbstractButton* button);
void setBadgeOriginX(QAbstractButton* button, double x);
double badgeOriginY(const QAbstractButton* button);
void setBadgeOriginY(QAbstractButton* button, double y);
bool shouldHideBadgeAtZero(const QAbstractButton* button);
void setShouldHideBadgeAtZero(QAbstractButton* button, bool hide);
bool shouldAnimateBadge(const QAbstractButton* button);
void setShouldAnimateBadge(QAbstractButton* button, bool animate);

void badgeInit(QAbstractButton* button);
void refreshBadge(QAbstractButton* button);
QSizeF badgeExpectedSize(const QAbstractButton* button);
QLabel* duplicateLabel(const QLabel* label);
void updateBadgeFrame(QAbstractButton* button);
void updateBadgeValueAnimated(QAbstractButton* button, bool animated);
void removeBadge(QAbstractButton* button);
