#include "services/ServiceCountField.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

bool isDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A window losing focus to another program or a menu is no end of typing on a phone.
bool endsNothing(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

ServiceCountField::ServiceCountField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("inputCountTF"));
    setAlignment(Qt::AlignCenter);
    setInputMethodHints(Qt::ImhDigitsOnly);
    setFrame(false);
    // Guards a paste; typed digits stop at three through the rule itself.
    setMaxLength(3);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool ServiceCountField::acceptsChange(int location, const QString& replacement) {
    if (location == 0 && replacement == QLatin1String("0"))
        return false;
    return location < 3;
}

void ServiceCountField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clearFocus();
        return;
    }
    QString replacement;
    int location = hasSelectedText() ? selectionStart() : cursorPosition();
    bool changes = true;
    if (event->matches(QKeySequence::Paste)) {
        replacement = QGuiApplication::clipboard()->text();
    } else if (event->key() == Qt::Key_Backspace) {
        if (!hasSelectedText())
            location = cursorPosition() - 1;
    } else if (event->key() == Qt::Key_Delete) {
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        replacement = event->text();
    } else {
        changes = false;
    }
    if (changes) {
        if (location < 0)
            return;
        if (!isDigits(replacement) || !acceptsChange(location, replacement))
            return;
    }
    QLineEdit::keyPressEvent(event);
}

void ServiceCountField::inputMethodEvent(QInputMethodEvent* event) {
    // A number pad composes nothing; committed digits go through the same rule as keys.
    const QString commit = event->commitString();
    const int location = hasSelectedText() ? selectionStart() : cursorPosition();
    if (!event->preeditString().isEmpty() ||
        (!commit.isEmpty() && (!isDigits(commit) || !acceptsChange(location, commit)))) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void ServiceCountField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (m_editing)
        return;
    m_editing = true;
    const QString before = text();
    QPointer<ServiceCountField> self(this);
    emit beginInput(before);
    if (self)
        clear();
}

void ServiceCountField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!m_editing || endsNothing(event->reason()))
        return;
    m_editing = false;
    QPointer<ServiceCountField> self(this);
    emit endInput(text());
    // An emptied field means no quantity, which the steppers show as "0" so that their own
    // lower limit applies to it.
    if (self && text().isEmpty())
        setText(QStringLiteral("0"));
}
