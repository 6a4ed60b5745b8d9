/*
 * Builds a read-only confirmation line and fills it from a model: picture, name, unit price,
 * quantity and the line total, with prices shown to one decimal.
 */
#include "services/ServiceComfirmNormalCell.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Images.h"
#include "services/ServiceImage.h"
#include "services/ServiceRowParts.h"

#include <QLabel>

using ServiceRowParts::label;

ServiceComfirmNormalCell::ServiceComfirmNormalCell() : TableViewCell(kReuseIdentifier) {
    setObjectName(QStringLiteral("ServiceComfirmNormalCell"));
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_serviceImageView = ServiceRowParts::imageView(QRect(12, 10, 50, 50), this);
    m_serviceNameLabel = label(QStringLiteral("serviceNameLabel"), QRect(74, 10, 180, 22),
                               QStringLiteral("font-size: 15px; color: #333333;"), this);
    m_serviceSinglePriceLabel = label(QStringLiteral("serviceSinglePriceLabel"), QRect(74, 40, 120, 20),
                                      QStringLiteral("font-size: 13px; color: #999999;"), this);
    m_serviceCountLabel = label(QStringLiteral("serviceCountLabel"), QRect(200, 40, 60, 20),
                                QStringLiteral("font-size: 13px; color: #999999;"), this);
    m_serviceTotalPriceLabel = label(QStringLiteral("serviceTotalPriceLabel"), QRect(265, 25, 95, 20),
                                     QStringLiteral("font-size: 15px; color: #f25b4b;"), this);
    // Right-aligned so totals of any width end at the same edge, x 360.
    m_serviceTotalPriceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A one-pixel rule along the bottom row of the line.
    ServiceRowParts::hairline(QRect(12, kHeight - 1, 363, 1), this);
}

void ServiceComfirmNormalCell::fillCellWithModel(const ServiceCategoryModel& model) {
    ServiceImage::show(m_serviceImageView, model.attachmentPath,
                       imageNamed(QStringLiteral("morentupian"), m_serviceImageView->size()));
    m_serviceNameLabel->setText(model.name);
    // Parsed once for both the unit price and the total; text that does not parse counts as 0.
    const double price = model.price.toDouble();
    m_serviceSinglePriceLabel->setText(QString::asprintf("%.1f/", price) + model.unit);
    // The quantity is shown as a plain integer, without a unit.
    m_serviceCountLabel->setText(QString::number(model.count));
    // The total is quantity times unit price: a count of 3 at a price of "12.5" shows "37.5".
    m_serviceTotalPriceLabel->setText(QString::asprintf("%.1f", double(model.count) * price));
}
