/*
 * Builds the header row of one catalogue section and passes its stepper and toggle events to the
 * delegate. The constructor creates every part. fillHeadViewWithModel then deletes either the
 * price and stepper or the toggle, depending on whether the section has items, so a header suits
 * only the kind of section it was first filled with. Toggling flips isOpen first and leaves the
 * toggle's look to the next fill.
 */
#include "services/ServiceCategoryHeadView.h"

#include "core/Common.h"
#include "models/ServiceCategoryModel.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceImage.h"
#include "services/ServiceRowParts.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

ServiceCategoryHeadView::ServiceCategoryHeadView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ServiceCategoryHeadView"));
    // Without this attribute a plain QWidget subclass does not paint the stylesheet's white
    // background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ServiceCategoryHeadView { background: white; }"));
    setFixedHeight(kHeight);

    m_serviceImageView = ServiceRowParts::imageView(QRect(12, 10, 60, 60), this);
    m_serviceNameLabel = ServiceRowParts::label(QStringLiteral("serviceNameLabel"), QRect(84, 14, 170, 22),
                                                QStringLiteral("font-size: 16px; color: #333333;"), this);
    m_serviceSinglePriceLabel =
        ServiceRowParts::label(QStringLiteral("serviceSinglePriceLabel"), QRect(84, 46, 120, 20),
                               QStringLiteral("font-size: 14px; color: #f25b4b;"), this);

    m_showMoreButton = new QPushButton(QStringLiteral("更多"), this);
    m_showMoreButton->setObjectName(QStringLiteral("showMoreButton"));
    // Not checkable: its highlighted look comes only from the selected property set during a fill.
    m_showMoreButton->setCheckable(false);
    m_showMoreButton->setGeometry(300, 25, 64, 30);
    m_showMoreButton->setFocusPolicy(Qt::NoFocus);
    m_showMoreButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: #b5b8be; font-size: 14px; border: none; background: transparent; }"
        "QPushButton[selected=\"true\"] { color: #1a9ef2; }"));
    connect(m_showMoreButton, &QPushButton::clicked, this, &ServiceCategoryHeadView::showMore);

    m_countOperatorView = new ServiceCountStepper(true, this);
    m_countOperatorView->setGeometry(245, 40, 120, 30);

    // Each stepper signal goes to the delegate only while one is set; with no delegate the event
    // is dropped.
    connect(m_countOperatorView, &ServiceCountStepper::added, this,
            [this](QPushButton* button, const QString& content) {
                if (delegate)
                    delegate->headViewClickInCountAddButton(*this, button, content);
            });
    connect(m_countOperatorView, &ServiceCountStepper::reduced, this,
            [this](QPushButton* button, const QString& content) {
                if (delegate)
                    delegate->headViewClickInCountReduceButton(*this, button, content);
            });
    connect(m_countOperatorView, &ServiceCountStepper::beginInput, this, [this](const QString& content) {
        if (delegate)
            delegate->headViewBeginInputWithContent(*this, content);
    });
    connect(m_countOperatorView, &ServiceCountStepper::endInput, this, [this](const QString& content) {
        if (delegate)
            delegate->headViewEndInputWithContent(*this, content);
    });
}

// Null once a fill has deleted the stepper, which happens for a section with items.
ServiceCountField* ServiceCategoryHeadView::inputCountTF() const {
    return m_countOperatorView ? m_countOperatorView->inputCountTF() : nullptr;
}

void ServiceCategoryHeadView::fillHeadViewWithModel(const ServiceCategoryModel& model) {
    // A flat grey image the size of the picture label, passed as the placeholder for the section's
    // own picture.
    const QImage placeholder = Common::sharedInstance().imageWithColor(
        colorWithHexString(QStringLiteral("#d2d2d2"), 1.0), m_serviceImageView->size());
    ServiceImage::show(m_serviceImageView, model.attachmentPath, QPixmap::fromImage(placeholder));
    m_serviceNameLabel->setText(model.name);
    // A header is filled once, so the part it does not need leaves for good.
    if (model.hasItems()) {
        delete m_serviceSinglePriceLabel;
        m_serviceSinglePriceLabel = nullptr;
        delete m_countOperatorView;
        m_countOperatorView = nullptr;
    } else {
        if (m_serviceSinglePriceLabel)
            m_serviceSinglePriceLabel->setText(model.price + QLatin1Char('/') + model.unit);
        if (m_countOperatorView)
            m_countOperatorView->setCount(model.count);
        delete m_showMoreButton;
        m_showMoreButton = nullptr;
    }
    // Still present only for a section with items.
    if (m_showMoreButton) {
        m_showMoreButton->setProperty("selected", isOpen);
        m_showMoreButton->setText(isOpen ? QStringLiteral("收起") : QStringLiteral("更多"));
        // Qt does not restyle a widget when a dynamic property changes. Unpolishing and polishing
        // makes the selected selector in the stylesheet take effect.
        m_showMoreButton->style()->unpolish(m_showMoreButton);
        m_showMoreButton->style()->polish(m_showMoreButton);
    }
}

void ServiceCategoryHeadView::showMore() {
    // Flipped before the delegate is told, so the delegate reads the new state. The button's text
    // and colour change only when the header is filled again.
    isOpen = !isOpen;
    if (delegate)
        delegate->headViewClickInShowMoreButton(*this, m_showMoreButton);
}
