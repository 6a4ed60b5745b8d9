/*
 * Lays out one catalogue item row at a fixed 70 px: a 50×50 image, the name and unit-price labels,
 * a quantity stepper at the right and a bottom hairline. forwardStepperToDelegate hands the
 * stepper's add and reduce presses to the row's delegate. The table reuses rows, and
 * fillCellWithModel refills every visible part from the given model each time.
 */
#include "services/ServiceCategoryCell.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Images.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceImage.h"
#include "services/ServiceRowParts.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

ServiceCategoryCell::ServiceCategoryCell() : TableViewCell(kReuseIdentifier) {
    setObjectName(QStringLiteral("ServiceCategoryCell"));
    setBackgroundColor(colorWithHexString(QStringLiteral("#f6f6f6"), 1.0));
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);

    m_serviceImageView = ServiceRowParts::imageView(QRect(24, 10, 50, 50), this);
    m_serviceNameLabel = ServiceRowParts::label(QStringLiteral("serviceNameLabel"), QRect(86, 10, 160, 22),
                                                QStringLiteral("font-size: 15px; color: #333333;"), this);
    m_singlePriceLabel = ServiceRowParts::label(QStringLiteral("singlePriceLabel"), QRect(86, 40, 120, 20),
                                                QStringLiteral("font-size: 14px; color: #f25b4b;"), this);

    m_stepper = new ServiceCountStepper(true, this);
    m_stepper->countShowView()->setObjectName(QStringLiteral("countView"));
    m_stepper->setGeometry(245, 20, 120, 30);

    ServiceRowParts::hairline(QRect(0, kHeight - 1, 375, 1), this);

    forwardStepperToDelegate(m_stepper, this, &ServiceCategoryCellDelegate::cellClickInCountAddButton,
                             &ServiceCategoryCellDelegate::cellClickInCountReduceButton);
}

ServiceCountField* ServiceCategoryCell::inputCountTF() const {
    return m_stepper->inputCountTF();
}

void ServiceCategoryCell::fillCellWithModel(const ServiceCategoryModel& model) {
    // The fallback image is built at the image view's own size, so it fits the 50×50 frame.
    ServiceImage::show(m_serviceImageView, model.attachmentPath,
                       imageNamed(QStringLiteral("morentupian"), m_serviceImageView->size()));
    m_serviceNameLabel->setText(model.name);
    // Price and unit are joined with a slash: price "30" and unit "次" show as "30/次".
    m_singlePriceLabel->setText(model.price + QLatin1Char('/') + model.unit);
    // The stepper count is set on every fill, so a reused row never keeps the previous item's
    // quantity.
    m_stepper->setCount(model.count);
}

// The override does nothing and does not call the base, so a tap leaves the row's look and state
// as they were.
void ServiceCategoryCell::setSelected(bool, bool) {}
