/*
 * Shows one child controller at a time in a content container, above a bar of checkable buttons,
 * one per tab. Tabs come either as ready controllers or as makers; a maker runs the first time
 * controllerAt reaches its slot, and what it returns is adopted like a ready controller. Every
 * change of tab goes through select, which keeps the buttons' checked states in step and drives
 * the outgoing and incoming controllers' appearance transitions according to this controller's own
 * appearance state. The bar hides while the selected navigation stack holds a pushed controller
 * that asks for it, and layoutChildren then re-places the container, the bar and the buttons.
 */
#include "platform/TabBarController.h"

#include "platform/NavigationController.h"

#include <QPainter>
#include <utility>

TabBarButton::TabBarButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
}

void TabBarButton::setImages(const QPixmap& normal, const QPixmap& selected) {
    m_normal = normal;
    m_selected = selected;
    update();
}

void TabBarButton::setImageInsets(const QMargins& insets) {
    m_insets = insets;
    update();
}

// Uses the selected image only while checked and when one is set. The image is drawn at its
// device-independent size, centred in the rect less the insets. For example, a 24 px image in a 40
// px high area sits at y = (40 - 24) / 2 = 8. An image larger than the area gets a negative offset
// and overhangs it equally on both sides.
void TabBarButton::paintEvent(QPaintEvent*) {
    const QPixmap& pixmap = isChecked() && !m_selected.isNull() ? m_selected : m_normal;
    if (pixmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area =
        rect().adjusted(m_insets.left(), m_insets.top(), -m_insets.right(), -m_insets.bottom());
    const QSize size = pixmap.deviceIndependentSize().toSize();
    const QRect target(area.x() + (area.width() - size.width()) / 2,
                       area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    painter.drawPixmap(target, pixmap);
}

TabBarController::TabBarController(QWidget* parent)
    : ViewController(parent), m_container(new QWidget(this)), m_tabBar(new QWidget(this)) {
    m_container->setObjectName(QStringLiteral("tabContent"));
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    m_tabBar->setAutoFillBackground(true);
    layoutChildren();
}

// Controllers that are no longer listed are released later, and the kept ones are adopted again.
// Null entries are skipped, so indices count only the non-null controllers. The old selection is
// kept if it is still listed; otherwise tab 0 is selected.
void TabBarController::setViewControllers(const QList<ViewController*>& controllers) {
    ViewController* previous = m_selectedIndex >= 0 ? m_controllers.value(m_selectedIndex) : nullptr;
    for (auto& old : m_controllers) {
        if (old && !controllers.contains(old))
            releaseLater(old);
    }
    m_controllers.clear();
    m_makers.clear();
    for (auto* c : controllers) {
        if (!c)
            continue;
        adopt(c);
        m_controllers.append(c);
        m_makers.append(ViewControllerMaker{});
    }
    makeButtons(int(m_controllers.size()));
    // Resetting to -1 keeps select from returning early, and means select sees no outgoing
    // controller.
    m_selectedIndex = -1;
    // Since select no longer knows the old controller, a shown controller that was dropped gets
    // its disappearance here.
    if (previous && appearance() == Appearance::Appeared && !controllers.contains(previous)) {
        previous->beginAppearanceTransition(false, false);
        previous->endAppearanceTransition();
    }
    layoutChildren();
    if (!m_controllers.isEmpty())
        select(previous && controllers.contains(previous) ? int(controllers.indexOf(previous)) : 0);
}

// Every current controller is released, and each non-null maker gets an empty slot that is filled
// on first use. Tab 0 is always selected afterwards.
void TabBarController::setViewControllerMakers(const QList<ViewControllerMaker>& makers) {
    ViewController* previous = m_selectedIndex >= 0 ? m_controllers.value(m_selectedIndex) : nullptr;
    for (auto& old : m_controllers) {
        if (old)
            releaseLater(old);
    }
    m_controllers.clear();
    m_makers.clear();
    for (const auto& make : makers) {
        if (!make)
            continue;
        m_controllers.append(nullptr);
        m_makers.append(make);
    }
    makeButtons(int(m_controllers.size()));
    m_selectedIndex = -1;
    if (previous && appearance() == Appearance::Appeared) {
        previous->beginAppearanceTransition(false, false);
        previous->endAppearanceTransition();
    }
    layoutChildren();
    if (!m_controllers.isEmpty())
        select(0);
}

// Declared const because controllerAt, itself const, adopts lazily made controllers. The
// controller stays hidden until select shows it.
void TabBarController::adopt(ViewController* controller) const {
    controller->setParent(m_container);
    controller->setParentViewController(const_cast<TabBarController*>(this));
    controller->hide();
    controller->setGeometry(m_container->rect());
}

void TabBarController::makeButtons(int count) {
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int index = 0; index < count; ++index) {
        auto* button = new TabBarButton(m_tabBar);
        button->setObjectName(QStringLiteral("tabBarButton%1").arg(index));
        // Each button's lambda captures its own index, so buttons must be remade whenever the tab
        // list changes.
        connect(button, &TabBarButton::clicked, this, [this, index] { itemTapped(index); });
        button->show();
        m_buttons.append(button);
    }
}

// Out-of-range indices, including -1 for no selection, give nullptr.
ViewController* TabBarController::controllerAt(int index) const {
    if (index < 0 || index >= m_controllers.size())
        return nullptr;
    if (!m_controllers.at(index) && m_makers.at(index)) {
        // The maker is taken out of its slot before it is called, so it runs at most once. If it
        // returns null, that slot stays empty for good.
        const ViewControllerMaker make = std::exchange(m_makers[index], {});
        if (ViewController* made = make()) {
            adopt(made);
            m_controllers[index] = made;
        }
    }
    return m_controllers.at(index);
}

// Building this list runs every maker that has not yet run, and leaves empty slots out.
QList<ViewController*> TabBarController::viewControllers() const {
    QList<ViewController*> list;
    for (int i = 0; i < m_controllers.size(); ++i) {
        if (auto* c = controllerAt(i))
            list.append(c);
    }
    return list;
}

ViewController* TabBarController::selectedViewController() const {
    return controllerAt(m_selectedIndex);
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= m_controllers.size())
        return;
    select(index);
}

TabBarButton* TabBarController::tabBarButton(int index) const {
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void TabBarController::setItemImage(int index, const QPixmap& normal, const QPixmap& selected) {
    if (auto* button = tabBarButton(index))
        button->setImages(normal, selected);
}

void TabBarController::setItemImageInsets(int index, const QMargins& insets) {
    if (auto* button = tabBarButton(index))
        button->setImageInsets(insets);
}

// Clicking a checkable button toggles it, so each path ends in a select call that puts the checked
// states right again.
void TabBarController::itemTapped(int index) {
    ViewController* controller = controllerAt(index);
    if (!controller) {
        select(m_selectedIndex);
        return;
    }
    if (index == m_selectedIndex) {
        // The click has toggled the button off; the selected item stays checked.
        select(m_selectedIndex);
        // A second tap on the selected item takes its stack back to the root.
        if (auto* nav = qobject_cast<NavigationController*>(controller))
            nav->popToRootViewControllerAnimated(true);
    } else if (!shouldSelectViewController(controller)) {
        // A refusal by shouldSelectViewController leaves the current tab selected, and
        // didSelectViewController is not called.
        select(m_selectedIndex);
        return;
    } else {
        select(index);
    }
    didSelectViewController(controller);
}

// The buttons are updated before the early return, which is why itemTapped can call
// select(m_selectedIndex) only to restore the checks.
void TabBarController::select(int index) {
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(i == index);
    if (index == m_selectedIndex)
        return;
    ViewController* from = selectedViewController();
    m_selectedIndex = index;
    ViewController* to = selectedViewController();
    if (to)
        to->loadViewChainIfNeeded();
    const bool seen = appearance() == Appearance::Appeared;
    // When already on screen, both transitions begin before the show and hide calls, and end after
    // them.
    if (seen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    } else if (appearance() == Appearance::Appearing && to) {
        if (from) {
            from->beginAppearanceTransition(false, false);
            from->endAppearanceTransition();
        }
        to->beginAppearanceTransition(true, false);
    }
    if (to)
        to->show();
    if (from)
        from->hide();
    updateTabBarVisibility();
    if (seen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
}

// Only controllers above the root count; the root's own hidesBottomBarWhenPushed is ignored. A
// relayout happens only when visibility actually changes.
void TabBarController::updateTabBarVisibility() {
    bool hidden = false;
    if (auto* nav = qobject_cast<NavigationController*>(selectedViewController())) {
        const auto stack = nav->viewControllers();
        for (int i = 1; i < stack.size(); ++i)
            hidden = hidden || stack.at(i)->hidesBottomBarWhenPushed();
    }
    if (m_tabBar->isHidden() == hidden)
        return;
    m_tabBar->setVisible(!hidden);
    layoutChildren();
}

// Appearance calls are forwarded only to the selected controller, if there is one.
QList<ViewController*> TabBarController::childViewControllersForAppearance() const {
    if (auto* selected = selectedViewController())
        return {selected};
    return {};
}

// The bar keeps its place even while hidden, and the container then takes the full height. Button
// edges come from integer division: a 320 px width with 3 buttons gives edges 0, 106, 213 and 320,
// so widths of 106, 107 and 107. With no buttons, the loop never divides.
void TabBarController::layoutChildren() {
    const int barHeight = m_tabBar->isHidden() ? 0 : kTabBarHeight;
    m_tabBar->setGeometry(0, height() - kTabBarHeight, width(), kTabBarHeight);
    m_container->setGeometry(0, 0, width(), height() - barHeight);
    for (auto& c : m_controllers) {
        if (c)
            c->setGeometry(m_container->rect());
    }
    const int count = int(m_buttons.size());
    for (int i = 0; i < count; ++i) {
        const int left = width() * i / count;
        const int right = width() * (i + 1) / count;
        m_buttons[i]->setGeometry(left, 0, right - left, kTabBarHeight);
    }
}

void TabBarController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    layoutChildren();
}
