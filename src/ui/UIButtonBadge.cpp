/*
 * Gives any button a badge. Every setting is a dynamic property of the button, and a BadgeLink
 * child of the button holds a guarded pointer to the BadgeLabel. setBadgeValue creates, updates or
 * removes the label. The size setters re-run updateBadgeFrame, the look setters re-run
 * refreshBadge, and updateBadgeValueAnimated sets the text, bounces the label and re-fits the
 * frame. A bounce is found by its name, so a new bounce replaces the one before it.
 */
#include "ui/UIButtonBadge.h"

#include "platform/Animation.h"
#include "ui/BadgeLabel.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPointer>
#include <QPropertyAnimation>
#include <cmath>

namespace {

constexpr char kBadgeName[] = "badge";
constexpr char kLinkName[] = "badgeLink";

// The button's hold on its badge, which may live beside the button rather than inside it.
class BadgeLink : public QObject {
public:
    // Parented to the button, so the link, and with it the hold on the label, goes when the button
    // goes; the name is what link searches for.
    explicit BadgeLink(QObject* button) : QObject(button) { setObjectName(kLinkName); }
    // Turns null by itself when the label is deleted, so badge never returns a dangling label.
    QPointer<BadgeLabel> label;
};

BadgeLink* link(const QAbstractButton* button) {
    // Only direct children named badgeLink are checked; the cast gives null for any other object
    // with that name.
    return dynamic_cast<BadgeLink*>(button->findChild<QObject*>(kLinkName, Qt::FindDirectChildrenOnly));
}
constexpr char kBounceName[] = "bounceAnimation";
constexpr int kBadgeAnimationMs = 200;

// Sizes are kept as doubles and read back at single precision, as they always were.
double sizeSetting(const QAbstractButton* button, const char* key) {
    // A stored 0.1 therefore reads back as about 0.1000000015.
    return static_cast<double>(button->property(key).toFloat());
}

void storeSize(QAbstractButton* button, const char* key, double value) {
    button->setProperty(key, value);
    // A size change re-fits the badge at once; with no badge, the value is only stored.
    updateBadgeFrame(button);
}

void storeLook(QAbstractButton* button, const char* key, const QVariant& value) {
    button->setProperty(key, value);
    refreshBadge(button);
}

} // namespace

BadgeLabel* badge(const QAbstractButton* button) {
    const BadgeLink* held = link(button);
    return held ? held->label.data() : nullptr;
}

QString badgeValue(const QAbstractButton* button) {
    return button->property("badgeValue").toString();
}

void setBadgeValue(QAbstractButton* button, const QString& value) {
    // A null value is stored as an empty QVariant, which badgeValue turns back into a null string.
    button->setProperty("badgeValue", value.isNull() ? QVariant() : QVariant(value));
    if (value.isNull() || (value == QLatin1String("0") && shouldHideBadgeAtZero(button))) {
        removeBadge(button);
        return;
    }
    // An existing badge keeps its settings and takes only the new text, bouncing if animation is
    // on.
    if (badge(button)) {
        updateBadgeValueAnimated(button, true);
        return;
    }
    auto* label = new BadgeLabel(button);
    label->setObjectName(kBadgeName);
    BadgeLink* held = link(button);
    if (!held)
        held = new BadgeLink(button);
    // The link must hold the label before badgeInit runs, as badgeInit's setters find the label
    // through it.
    held->label = label;
    label->setFrame(QRectF(badgeOriginX(button), badgeOriginY(button), 20, 20));
    label->setTextColor(badgeTextColor(button));
    label->setBackgroundColor(badgeBGColor(button));
    label->setFont(badgeFont(button));
    label->setAlignment(Qt::AlignCenter);
    // Overwrites every setting with the defaults; through the setters this re-applies the colours
    // and font and fits a frame for an empty text.
    badgeInit(button);
    label->show();
    // Not animated, so a badge's first value does not bounce.
    updateBadgeValueAnimated(button, false);
}

QColor badgeBGColor(const QAbstractButton* button) {
    return button->property("badgeBGColor").value<QColor>();
}

void setBadgeBGColor(QAbstractButton* button, const QColor& color) {
    storeLook(button, "badgeBGColor", color);
}

QColor badgeTextColor(const QAbstractButton* button) {
    return button->property("badgeTextColor").value<QColor>();
}

void setBadgeTextColor(QAbstractButton* button, const QColor& color) {
    storeLook(button, "badgeTextColor", color);
}

QFont badgeFont(const QAbstractButton* button) {
    return button->property("badgeFont").value<QFont>();
}

void setBadgeFont(QAbstractButton* button, const QFont& font) {
    storeLook(button, "badgeFont", font);
}

double badgePadding(const QAbstractButton* button) {
    return sizeSetting(button, "badgePadding");
}

void setBadgePadding(QAbstractButton* button, double padding) {
    storeSize(button, "badgePadding", padding);
}

double badgeMinSize(const QAbstractButton* button) {
    return sizeSetting(button, "badgeMinSize");
}

void setBadgeMinSize(QAbstractButton* button, double minSize) {
    storeSize(button, "badgeMinSize", minSize);
}

double badgeOriginX(const QAbstractButton* button) {
    return sizeSetting(button, "badgeOriginX");
}

void setBadgeOriginX(QAbstractButton* button, double x) {
    storeSize(button, "badgeOriginX", x);
}

double badgeOriginY(const QAbstractButton* button) {
    return sizeSetting(button, "badgeOriginY");
}

void setBadgeOriginY(QAbstractButton* button, double y) {
    storeSize(button, "badgeOriginY", y);
}

bool shouldHideBadgeAtZero(const QAbstractButton* button) {
    return button->property("shouldHideBadgeAtZero").toBool();
}

void setShouldHideBadgeAtZero(QAbstractButton* button, bool hide) {
    button->setProperty("shouldHideBadgeAtZero", hide);
}

bool shouldAnimateBadge(const QAbstractButton* button) {
    return button->property("shouldAnimateBadge").toBool();
}

void setShouldAnimateBadge(QAbstractButton* button, bool animate) {
    button->setProperty("shouldAnimateBadge", animate);
}

void badgeInit(QAbstractButton* button) {
    setBadgeBGColor(button, Qt::red);
    setBadgeTextColor(button, Qt::white);
    QFont font;
    font.setPixelSize(12);
    setBadgeFont(button, font);
    setBadgePadding(button, 6);
    setBadgeMinSize(button, 8);
    const BadgeLabel* label = badge(button);
    // For an empty text, the frame after padding 6 and minimum 8 is 14 wide, so on a 44-wide
    // button the badge's left edge goes at 37.
    setBadgeOriginX(button, button->width() - (label ? label->frame().width() : 0) / 2);
    setBadgeOriginY(button, -4);
    setShouldHideBadgeAtZero(button, true);
    setShouldAnimateBadge(button, true);
}

void refreshBadge(QAbstractButton* button) {
    BadgeLabel* label = badge(button);
    if (!label)
        return;
    label->setTextColor(badgeTextColor(button));
    label->setBackgroundColor(badgeBGColor(button));
    label->setFont(badgeFont(button));
}

QSizeF badgeExpectedSize(const QAbstractButton* button) {
    const BadgeLabel* label = badge(button);
    if (!label)
        return {};
    // The unique pointer deletes the copy on return.
    const std::unique_ptr<QLabel> copy(duplicateLabel(label));
    // A label sized to fit an empty text has no size at all.
    if (copy->text().isEmpty())
        return {0, 0};
    // Example: a text measuring 13.4 by 16.2 gives 14 by 17.
    const QSizeF fitted = QFontMetricsF(copy->font()).size(Qt::TextSingleLine, copy->text());
    return {std::ceil(fitted.width()), std::ceil(fitted.height())};
}

QLabel* duplicateLabel(const QLabel* label) {
    auto* copy = new QLabel;
    copy->setGeometry(label->geometry());
    copy->setText(label->text());
    copy->setFont(label->font());
    return copy;
}

void updateBadgeFrame(QAbstractButton* button) {
    BadgeLabel* label = badge(button);
    if (!label)
        return;
    const QSizeF expected = badgeExpectedSize(button);
    const double padding = badgePadding(button);
    // With padding 6 and minimum 8, a 14 by 17 text gives a 23 by 23 frame with radius 11.5, a
    // circle. An empty text gives 14 by 14, and a text 21 wide gives a 27 by 23 pill.
    const double height = qMax(expected.height(), badgeMinSize(button));
    const double width = qMax(expected.width(), height);
    label->setFrame(QRectF(badgeOriginX(button), badgeOriginY(button), width + padding, height + padding));
    label->setCornerRadius((height + padding) / 2);
}

void updateBadgeValueAnimated(QAbstractButton* button, bool animated) {
    BadgeLabel* label = badge(button);
    if (!label)
        return;
    const QString value = badgeValue(button);
    // The text is compared before it is replaced, so setting the same value again does not bounce.
    if (animated && shouldAnimateBadge(button) && label->text() != value) {
        // One bounce at a time, as a layer keeps one animation per key.
        delete label->findChild<QPropertyAnimation*>(kBounceName);
        auto* bounce = new QPropertyAnimation(label, "scale", label);
        bounce->setObjectName(kBounceName);
        bounce->setDuration(Animation::scaled(kBadgeAnimationMs));
        bounce->setStartValue(1.5);
        bounce->setEndValue(1.0);
        QEasingCurve overshoot(QEasingCurve::BezierSpline);
        // The control point's y of 1.3 pushes the eased value above 1, so the scale falls from 1.5
        // to below 1 before it settles on 1.
        overshoot.addCubicBezierSegment(QPointF(0.4, 1.3), QPointF(1, 1), QPointF(1, 1));
        bounce->setEasingCurve(overshoot);
        bounce->start(QAbstractAnimation::DeleteWhenStopped);
    }
    label->setText(value);
    updateBadgeFrame(button);
}

void removeBadge(QAbstractButton* button) {
    BadgeLabel* label = badge(button);
    if (!label)
        return;
    // The badge is let go at once, so that a value set while it shrinks away gets a new badge
    // instead of being dropped with the old one.
    link(button)->label = nullptr;
    // A running bounce is removed first, so that two animations do not both drive the scale.
    delete label->findChild<QPropertyAnimation*>(kBounceName);
    auto* shrink = new QPropertyAnimation(label, "scale", label);
    shrink->setDuration(Animation::scaled(kBadgeAnimationMs));
    // There is no start value: the shrink starts from the label's current scale.
    shrink->setEndValue(0.0);
    // The label deletes itself only after it has shrunk to 0.
    QObject::connect(shrink, &QAbstractAnimation::finished, label, &QObject::deleteLater);
    shrink->start(QAbstractAnimation::DeleteWhenStopped);
}
