/*
 * Builds the child widgets each service row is made of: a plain-text label styled by the caller, a
 * picture label that stretches its image to its rectangle, and a thin grey line. Each widget
 * belongs to the given parent and is placed at the given rectangle.
 */
#include "services/ServiceRowParts.h"

#include <QLabel>

QLabel* ServiceRowParts::label(const QString& name, const QRect& rect, const QString& style,
                               QWidget* parent) {
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setTextFormat(Qt::PlainText);
    view->setGeometry(rect);
    view->setStyleSheet(style);
    return view;
}

QLabel* ServiceRowParts::imageView(const QRect& rect, QWidget* parent) {
    auto* view = new QLabel(parent);
    view->setObjectName(QStringLiteral("serviceImageView"));
    view->setGeometry(rect);
    view->setScaledContents(true);
    return view;
}

QWidget* ServiceRowParts::hairline(const QRect& rect, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("lineH"));
    // Without WA_StyledBackground a plain QWidget does not paint its style-sheet background, so
    // the line would not show.
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #dddddd;"));
    line->setGeometry(rect);
    return line;
}
