/*
 * Builds a list's notice: a 90 by 90 picture chosen by the tip kind over a centred grey label,
 * held between two stretches.
 */
#include "ui/ListTipView.h"

#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QVBoxLayout>

QWidget* listTipView(QWidget* parent, const QString& objectName, const QString& text, ListTip kind) {
    auto* view = new QWidget(parent);
    view->setObjectName(objectName);
    auto* layout = new QVBoxLayout(view);
    // Stretches of 2 above and 3 below lift the picture and text above the middle: two fifths of
    // the spare height lie above them, three fifths below.
    layout->addStretch(2);
    auto* icon = new QLabel(view);
    icon->setObjectName(objectName + QStringLiteral("Picture"));
    icon->setPixmap(imageNamed(kind == ListTip::NetworkError ? QStringLiteral("tip_wangluo")
                                                             : QStringLiteral("tip_zanwu"),
                               QSize(90, 90)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* label = new QLabel(text, view);
    label->setObjectName(objectName + QStringLiteral("Label"));
    label->setAlignment(Qt::AlignCenter);
    setLabelTextColor(label, colorWithHexString(QStringLiteral("#747474"), 1.0));
    layout->addWidget(label);
    layout->addStretch(3);
    // Hidden until the list has no rows to show.
    view->hide();
    return view;
}
