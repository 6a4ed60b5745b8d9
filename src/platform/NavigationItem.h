#pragma once

#include "platform/BarButtonItem.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

// What the navigation bar shows while its screen is on top: a title or a title widget, and the
// bar buttons on either side. Every change redraws the bar at once.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    std::optional<BarButtonItem> leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(std::optional<BarButtonItem> item);
    std::optional<BarButtonItem> rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(std::optional<BarButtonItem> item);
    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides);

signals:
    void changed();

private:
    QString m_title;
    QPointer<QWidget> m_titleView;
    std::optional<BarButtonItem> m_left;
    std::optional<BarButtonItem> m_right;
    bool m_hidesBackButton = false;
};
