/*
 * Builds the delete confirmation: a white 250×156 panel holding the question, two hairlines and
 * two answer buttons, on a widget that paints half-transparent black over its whole area.
 * resizeEvent keeps the panel centred whenever the overlay's size changes, and showInWindow causes
 * such a change by giving the overlay the window's rect. Each button hides the overlay before
 * running its block, and an unset block is skipped.
 */
#include "services/DeleteServiceTipMessageView.h"

#include "platform/Application.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kPanelWidth = 250;
constexpr int kPanelHeight = 156;

// Both answers share the bottom strip at y 101, each 124 wide and 52 tall: cancel sits at x 0 and
// sure at x 126, which leaves x 124–125 free for the vertical hairline at x 125.
QPushButton* answerButton(const QString& name, const QString& title, const QString& color, int x,
                          QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setGeometry(x, 101, 124, 52);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; font-size: 16px; color: %1; }")
            .arg(color));
    return button;
}

} // namespace

DeleteServiceTipMessageView::DeleteServiceTipMessageView(const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("deleteTipView"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("deletePanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#deletePanel { background: white; border-radius: 4px; }"));
    m_panel->resize(kPanelWidth, kPanelHeight);

    auto* text = new QLabel(QStringLiteral("确定删除该内容？"), m_panel);
    text->setObjectName(QStringLiteral("tipLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setGeometry(25, 42, 200, 16);
    text->setStyleSheet(QStringLiteral("font-size: 16px; color: #747474;"));

    // A horizontal hairline at y 99 across the full width separates the question from the answers.
    // A vertical one at x 125, from y 100 down to 155, splits the two buttons.
    for (const QRect& line : {QRect(0, 99, kPanelWidth, 1), QRect(125, 100, 1, 55)}) {
        auto* view = new QWidget(m_panel);
        view->setGeometry(line);
        fillBackground(view, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    }
    m_cancelButton = answerButton(QStringLiteral("cancelButton"), QStringLiteral("取消"),
                                  QStringLiteral("#1A9EF2"), 0, m_panel);
    m_sureButton = answerButton(QStringLiteral("sureButton"), QStringLiteral("确定"),
                                QStringLiteral("#b5b8be"), 126, m_panel);
    connect(m_sureButton, &QPushButton::clicked, this, &DeleteServiceTipMessageView::sure);
    connect(m_cancelButton, &QPushButton::clicked, this, &DeleteServiceTipMessageView::cancelTheOperation);
    // The overlay starts hidden at the given frame. showInWindow later resizes it to the window.
    setGeometry(frame);
    hide();
}

void DeleteServiceTipMessageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void DeleteServiceTipMessageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Centres the panel. On a 375×667 overlay the panel lands at ((375−250)/2, (667−156)/2) = (62,
    // 255), because integer division drops the half.
    m_panel->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
}

void DeleteServiceTipMessageView::showInWindow() {
    if (Window* window = Application::sharedApplication().window()) {
        // setParent also hides the widget. That is harmless here, since show() below runs
        // afterwards in every case.
        if (parentWidget() != window)
            setParent(window);
        setGeometry(window->rect());
    }
    show();
    // raise puts the overlay above the window's other children, so the dimming covers them.
    raise();
}

void DeleteServiceTipMessageView::sure() {
    hide();
    if (block)
        block();
}

void DeleteServiceTipMessageView::cancelTheOperation() {
    hide();
    if (uBlock)
        uBlock();
}
