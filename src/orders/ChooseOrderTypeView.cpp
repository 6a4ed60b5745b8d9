/*
 * A drop-down that picks store or service orders. Under it lies a full-size button that dims the
 * page and catches taps outside the panel. showToSuperView slides the white two-row panel down
 * from kHiddenTop while the dimming fades in. hide slides it back up from wherever it stands, then
 * deletes the view. A row tap reports the kind, marks that row and hides. m_hiding makes every
 * later tap or hide a no-op, so the handlers run at most once per opening.
 */
#include "orders/ChooseOrderTypeView.h"

#include "platform/Animation.h"
#include "platform/Images.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Used for both the slide in and the slide out.
constexpr int kShowMs = 300;

// The whole row is one flat button; its label and mark ignore the mouse, so a tap anywhere on the
// row reaches it.
QPushButton* row(const QString& name, int y, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(0, y, Window::kWidth, ChooseOrderTypeView::kRowHeight);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: white; }"));
    return button;
}

// Sits at the row's right edge, 36 points in from the side.
QLabel* checkMark(const QString& name, QWidget* parent) {
    QLabel* mark = plainLabel(name, parent, QRect(Window::kWidth - 36, 16, 16, 12), 12);
    mark->setPixmap(imageNamed(QStringLiteral("dingdan_xuanzhong"), QSize(16, 12)));
    // Taps go to the row under it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    return mark;
}

QLabel* rowText(const QString& name, const QString& text, QWidget* parent) {
    QLabel* label = plainLabel(name, parent, QRect(16, 0, 200, ChooseOrderTypeView::kRowHeight), 15);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ChooseOrderTypeView::ChooseOrderTypeView(qint64 orderType, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chooseOrderTypeView"));
    // Covers the parent's full width and the window's height less 64, so taps anywhere below the
    // top reach the background.
    setGeometry(0, 0, Window::kWidth, Window::kHeight - 64);

    // Lies under the panel; a tap outside the panel lands here and closes the drop-down without a
    // choice.
    backgroundView = new QPushButton(this);
    backgroundView->setObjectName(QStringLiteral("backgroundView"));
    backgroundView->setFlat(true);
    backgroundView->setGeometry(rect());
    connect(backgroundView, &QPushButton::clicked, this, &ChooseOrderTypeView::backgroundViewTapGesture);

    topView = new QWidget(this);
    topView->setObjectName(QStringLiteral("topView"));
    // Two rows plus the one-pixel line: 2 × 44 + 1 = 89 tall.
    topView->setGeometry(0, 0, Window::kWidth, 2 * kRowHeight + 1);
    fillBackground(topView, Qt::white);
    supermarketView = row(QStringLiteral("supermarketView"), 0, topView);
    supermarketLabel =
        rowText(QStringLiteral("supermarketLabel"), QStringLiteral("商超订单"), supermarketView);
    supermarketImageView = checkMark(QStringLiteral("supermarketImageView"), supermarketView);
    // A hairline of one device pixel between the rows.
    auto* lineView = new QWidget(topView);
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setGeometry(16, kRowHeight, Window::kWidth - 16, 1);
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    // The second row starts at 45, just under the line.
    serviceView = row(QStringLiteral("serviceView"), kRowHeight + 1, topView);
    serviceLabel = rowText(QStringLiteral("serviceLabel"), QStringLiteral("服务订单"), serviceView);
    serviceImageView = checkMark(QStringLiteral("serviceImageView"), serviceView);
    connect(supermarketView, &QPushButton::clicked, this, &ChooseOrderTypeView::chooseSupermarketOrder);
    connect(serviceView, &QPushButton::clicked, this, &ChooseOrderTypeView::chooseServiceOrder);

    // Marks the row of the kind shown when the drop-down opens.
    chooseOrderType(orderType);
}

void ChooseOrderTypeView::chooseOrderType(qint64 orderType) {
    // Only 1 counts as store; 0 or any other value marks the service row.
    const bool store = orderType == 1;
    supermarketImageView->setVisible(store);
    serviceImageView->setVisible(!store);
    const QColor marked = colorWithHexString(QStringLiteral("#1A9EF2"), 1.0);
    const QColor plain = colorWithHexString(QStringLiteral("#333333"), 1.0);
    setLabelTextColor(supermarketLabel, store ? marked : plain);
    setLabelTextColor(serviceLabel, store ? plain : marked);
}

// Moves the panel and sets the dimming from one progress value. An alpha of 1 gives int(1 × 0.4 ×
// 255) = 102 of 255, and 0.5 gives 51.
void ChooseOrderTypeView::setPanelTop(int top, double backgroundAlpha) {
    topView->move(0, top);
    backgroundView->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: rgba(0, 0, 0, %1); }")
            .arg(int(backgroundAlpha * 0.4 * 255)));
}

void ChooseOrderTypeView::showToSuperView(QWidget* superView) {
    setParent(superView);
    // Set before show, so the panel never appears at its resting place before the slide.
    setPanelTop(kHiddenTop, 0);
    raise();
    QWidget::show();
    // The step runs from the animation, so it checks that the view still exists before touching
    // it.
    QPointer<ChooseOrderTypeView> self(this);
    // At progress 0.5 the panel top is int(-100 × 0.5) = -50 and the dimming alpha is 51.
    m_animation = Animation::run(this, kShowMs, [self](double progress) {
        if (self)
            self->setPanelTop(int(kHiddenTop * (1 - progress)), progress);
    });
}

void ChooseOrderTypeView::hide() {
    // A second call, such as a background tap during the slide out, would restart the animation
    // and run hideHandler again.
    if (m_hiding)
        return;
    m_hiding = true;
    // Stops a slide in that is still running, so the two animations never move the panel at once.
    if (m_animation)
        m_animation->stop();
    // Runs before the slide, so the owner learns at once that the drop-down is closing.
    if (hideHandler)
        hideHandler();
    // Starts from where the panel is now. If the slide in stopped at -50, then at progress 0.5 the
    // top is -50 + int(-50 × 0.5) = -75.
    const int from = topView->y();
    QPointer<ChooseOrderTypeView> self(this);
    m_animation = Animation::run(
        this, kShowMs,
        [self, from](double progress) {
            if (self)
                self->setPanelTop(from + int((kHiddenTop - from) * progress), 1 - progress);
        },
        [self] {
            if (self) {
                self->QWidget::hide();
                // Each opening builds a new view, so this one is deleted once it has slid away.
                self->deleteLater();
            }
        });
}

void ChooseOrderTypeView::chooseSupermarketOrder() {
    // Ignores a tap on a row once hiding has begun.
    if (m_hiding)
        return;
    // The handler runs before the row is marked and before the slide starts.
    if (chooseOrderTypeHandler)
        chooseOrderTypeHandler(1);
    chooseOrderType(1);
    hide();
}

void ChooseOrderTypeView::chooseServiceOrder() {
    if (m_hiding)
        return;
    if (chooseOrderTypeHandler)
        chooseOrderTypeHandler(2);
    chooseOrderType(2);
    hide();
}

// Closes the drop-down without reporting a kind.
void ChooseOrderTypeView::backgroundViewTapGesture() {
    hide();
}
