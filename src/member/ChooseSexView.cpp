/*
 * Shows a centred 260×101 white box with two 50-pixel buttons and a 1-pixel line between them,
 * over a full-window background. show() moves the view into the application window, fills the
 * window and fades the background from clear to 40% black over kShowMs. Choosing a button reports
 * 1 or 2 to chooseSexHandler and then hides the view. hide() fades out over kHideMs, then hides
 * the view and deletes it later. The event filter turns a release on the background into a close
 * without a choice.
 */
#include "member/ChooseSexView.h"

#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QMouseEvent>
#include <QPushButton>

namespace {

QPushButton* choiceButton(const QString& name, const QString& title, int y, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setGeometry(0, y, parent->width(), 50);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; font-size: 16px; color: #333333; }"));
    return button;
}

} // namespace

ChooseSexView::ChooseSexView(QWidget* parent)
    : QWidget(parent), backgroundView(new QWidget(this)), sexContentView(new QWidget(this)) {
    setObjectName(QStringLiteral("chooseSexView"));
    // The background is created before the box, so as an earlier sibling it stacks beneath it.
    backgroundView->setObjectName(QStringLiteral("backgroundView"));
    backgroundView->installEventFilter(this);
    sexContentView->setObjectName(QStringLiteral("sexContentView"));
    // The height 101 is two 50-pixel buttons plus the line at y 50; the woman button therefore
    // starts at 51.
    sexContentView->setGeometry((Window::kWidth - 260) / 2, (Window::kHeight - 101) / 2, 260, 101);
    sexContentView->setStyleSheet(
        QStringLiteral("#sexContentView { background: white; border-radius: 4px; }"));
    sexContentView->setAttribute(Qt::WA_StyledBackground);
    manButton = choiceButton(QStringLiteral("manButton"), QStringLiteral("男"), 0, sexContentView);
    auto* line = new QWidget(sexContentView);
    line->setObjectName(QStringLiteral("lineLabel"));
    // A hairline: one device pixel.
    line->setGeometry(0, 50, sexContentView->width(), 1);
    fillBackground(line, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    womanButton = choiceButton(QStringLiteral("womanButton"), QStringLiteral("女"), 51, sexContentView);
    connect(manButton, &QPushButton::clicked, this, &ChooseSexView::chooseManButtonClick);
    connect(womanButton, &QPushButton::clicked, this, &ChooseSexView::chooseWomanButtonClick);
}

void ChooseSexView::setDim(double alpha) {
    backgroundView->setStyleSheet(
        QStringLiteral("#backgroundView { background: rgba(0, 0, 0, %1); }").arg(int(alpha * 0.4 * 255)));
}

void ChooseSexView::show() {
    Window* window = Application::sharedApplication().window();
    setParent(window);
    setGeometry(window->rect());
    backgroundView->setGeometry(rect());
    backgroundView->setAttribute(Qt::WA_StyledBackground);
    setDim(0);
    QWidget::show();
    raise();
    Animation::run(this, kShowMs, [this](double progress) { setDim(progress); });
}

void ChooseSexView::hide() {
    // A second tap during the fade would start a second fade and a second deleteLater; the flag
    // lets only the first hide run.
    if (m_hiding)
        return;
    m_hiding = true;
    Animation::run(
        this, kHideMs, [this](double progress) { setDim(1 - progress); },
        [this] {
            QWidget::hide();
            deleteLater();
        });
}

void ChooseSexView::sexViewTapGestureHandler() {
    hide();
}

void ChooseSexView::chooseManButtonClick() {
    // The handler runs before the fade-out starts, while the view still exists.
    if (chooseSexHandler)
        chooseSexHandler(1);
    hide();
}

void ChooseSexView::chooseWomanButtonClick() {
    if (chooseSexHandler)
        chooseSexHandler(2);
    hide();
}

bool ChooseSexView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == backgroundView && event->type() == QEvent::MouseButtonRelease) {
        sexViewTapGestureHandler();
        // The release is consumed, so it goes no further once the close has begun.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
