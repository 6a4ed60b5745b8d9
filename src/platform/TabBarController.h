#pragma once

#include "platform/ViewController.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPixmap>
#include <functional>

// One item of the tab bar: its image for the normal and the selected state, drawn as it is.
class TabBarButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TabBarButton(QWidget* parent = nullptr);

    void setImages(const QPixmap& normal, const QPixmap& selected);
    QPixmap image() const { return m_normal; }
    QPixmap selectedImage() const { return m_selected; }
    // Positive values move the image away from that side, negative ones towards it.
    void setImageInsets(const QMargins& insets);
    QMargins imageInsets() const { return m_insets; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_selected;
    QMargins m_insets;
};

// Screens side by side behind a tab bar, one seen at a time. A customer's tap on an item is told
// apart from selection in code: only the tap reaches didSelectViewController(). Badges and other
// marks are the callers' widgets, placed as direct children of tabBar().
class TabBarController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 49;

    explicit TabBarController(QWidget* parent = nullptr);

    using ViewControllerMaker = std::function<ViewController*()>;

    void setViewControllers(const QList<ViewController*>& controllers);
    // One item per maker, whose screen is made when it is first selected or asked for: the first
    // frame then builds only the screen it shows.
    void setViewControllerMakers(const QList<ViewControllerMaker>& makers);
    // Makes every screen not made yet.
    QList<ViewController*> viewControllers() const;
    int selectedIndex() const { return m_selectedIndex; }
    // Selects from code: the screen changes but didSelectViewController() is not called.
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;

    QWidget* tabBar() const { return m_tabBar; }
    TabBarButton* tabBarButton(int index) const;
    void setItemImage(int index, const QPixmap& normal, const QPixmap& selected);
    void setItemImageInsets(int index, const QMargins& insets);

    // Hides the tab bar while the selected stack shows a screen pushed with hidesBottomBarWhenPushed.
    void updateTabBarVisibility();

protected:
    // Asked before a tap selects another item.
    virtual bool shouldSelectViewController(ViewController* controller) {
        Q_UNUSED(controller);
        return true;
    }
    // A customer tapped the item of `controller` (also when it was selected already).
    virtual void didSelectViewController(ViewController* controller) { Q_UNUSED(controller); }

    QList<ViewController*> childViewControllersForAppearance() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The screen of an item, made now if it was not yet; null for one that is gone.
    ViewController* controllerAt(int index) const;
    void adopt(ViewController* controller) const;
    void makeButtons(int count);
    void itemTapped(int index);
    void select(int index);
    void layoutChildren();

    QWidget* m_container;
    QWidget* m_tabBar;
    // Both mutable: asking for a screen may make it.
    mutable QList<QPointer<ViewController>> m_controllers;
    mutable QList<ViewControllerMaker> m_makers;
    QList<TabBarButton*> m_buttons;
    int m_selectedIndex = -1;
};
