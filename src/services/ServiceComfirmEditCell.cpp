/*
 * Builds a confirmation line in edit mode and reports its delete button and stepper to an
 * EditCellDelegate. Filling sets the picture, name, one-decimal unit price and the stepper's count
 * from the model.
 */
#include "services/ServiceComfirmEditCell.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Images.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceImage.h"
#include "services/ServiceRowParts.h"

#include <QLabel>
#include <QPushButton>

ServiceComfirmEditCell::ServiceComfirmEditCell() : TableViewCell(kReuseIdentifier) {
    setObjectName(QStringLiteral("ServiceComfirmEditCell"));
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);

    m_deleteButton = new QPushButton(QStringLiteral("删除"), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    m_deleteButton->setFocusPolicy(Qt::NoFocus);
    m_deleteButton->setGeometry(6, 20, 40, 30);
    m_deleteButton->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; background: transparent; color: #f25b4b; font-size: 14px; }"));
    // The click reaches the delegate through deleteCategory, which drops it when no delegate is
    // set.
    connect(m_deleteButton, &QPushButton::clicked, this, &ServiceComfirmEditCell::deleteCategory);

    m_serviceImageView = ServiceRowParts::imageView(QRect(50, 10, 50, 50), this);
    m_serviceNameLabel = ServiceRowParts::label(QStringLiteral("serviceNameLabel"), QRect(110, 10, 140, 22),
                                                QStringLiteral("font-size: 15px; color: #333333;"), this);
    m_serviceSinglePriceLabel =
        ServiceRowParts::label(QStringLiteral("serviceSinglePriceLabel"), QRect(110, 40, 120, 20),
                               QStringLiteral("font-size: 13px; color: #999999;"), this);

    m_stepper = new ServiceCountStepper(false, this);
    m_stepper->countShowView()->setObjectName(QStringLiteral("countView"));
    m_stepper->setGeometry(245, 20, 120, 30);

    // A one-pixel rule on the bottom row of the 70-pixel line, at y 69.
    ServiceRowParts::hairline(QRect(12, kHeight - 1, 363, 1), this);

    // Wires the stepper's add and reduce to the delegate's two matching methods.
    forwardStepperToDelegate(m_stepper, this, &EditCellDelegate::cellClickedInAddButton,
                             &EditCellDelegate::cellClickedInReduceButton);
}

ServiceCountField* ServiceComfirmEditCell::inputCountTF() const {
    return m_stepper->inputCountTF();
}

void ServiceComfirmEditCell::fillCellWithModel(const ServiceCategoryModel& model) {
    // The named image, scaled to the picture label's size, is passed as the placeholder.
    ServiceImage::show(m_serviceImageView, model.attachmentPath,
                       imageNamed(QStringLiteral("morentupian"), m_serviceImageView->size()));
    m_serviceNameLabel->setText(model.name);
    // One decimal, then the unit: a price of "25" with unit "hour" shows "25.0/hour". Price text
    // that does not parse reads as 0 and shows "0.0/".
    m_serviceSinglePriceLabel->setText(QString::asprintf("%.1f/", model.price.toDouble()) + model.unit);
    m_stepper->setCount(model.count);
}

void ServiceComfirmEditCell::deleteCategory() {
    if (delegate)
        delegate->cellClickedInDeleteButton(*this, m_deleteButton);
}
