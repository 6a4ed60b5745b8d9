#pragma once

#include "platform/NavigationItem.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

// The bar over a navigation stack: a status-bar strip and a 44-point row with the top screen's
// title between its bar buttons. A screen without a left button gets a back button once it is not
// the root.
class NavigationBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kRowTop = 20;

    explicit NavigationBar(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& color);

    // The picture of the back button, drawn instead of its "‹" title; a null pixmap brings the
    // title back.
    void setBackImage(const QPixmap& image);

    // Shows `item`; `backAction` is offered as the back button when the item has no left button.
    void setItem(NavigationItem* item, std::function<void()> backAction);
    NavigationItem* item() const { return m_item; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeButton(QToolButton* button, const std::optional<BarButtonItem>& item, bool left);
    void releaseCustomViews();
    void layoutRow();

    QColor m_background = Qt::white;
    QColor m_titleColor = Qt::black;
    QPointer<NavigationItem> m_item;
    std::function<void()> m_backAction;
    QLabel* m_titleLabel;
    QToolButton* m_leftButton;
    QToolButton* m_rightButton;
    QToolButton* m_backButton;
    QPointer<QWidget> m_leftCustom;
    QPointer<QWidget> m_rightCustom;
    QPointer<QWidget> m_titleView;
    QMetaObject::Connection m_itemConnection;
};
