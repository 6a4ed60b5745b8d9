#include "platform/KeyboardManager.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The widget clicked in a text edit is its viewport, so the field may be a parent.
bool isTextField(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
            qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

KeyboardManager& KeyboardManager::sharedManager() {
    static KeyboardManager* manager = new KeyboardManager; // lives to the end of the process
    return *manager;
}

void KeyboardManager::setEnable(bool enable) {
    m_enable = enable;
    updateFilter();
}

void KeyboardManager::setShouldResignOnTouchOutside(bool resign) {
    m_resignOnTouchOutside = resign;
    updateFilter();
}

void KeyboardManager::updateFilter() {
    const bool wanted = m_enable && m_resignOnTouchOutside && qApp;
    if (wanted == m_filtering)
        return;
    m_filtering = wanted;
    if (wanted)
        qApp->installEventFilter(this);
    else if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyboardManager::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* clicked = qobject_cast<QWidget*>(watched);
    QWidget* editing = QApplication::focusWidget();
    if (!clicked || !editing || !isTextField(editing))
        return false;
    // A click into a field, this one or another, moves the caret or the focus by itself.
    if (clicked == editing || editing->isAncestorOf(clicked) || isTextField(clicked))
        return false;
    editing->clearFocus();
    return false;
}
