#include "services/ServiceComfirmNormalCell.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Images.h"
#include "services/ServiceImage.h"

#include <QLabel>

namespace {

QLabel* label(const QString& name, const QRect& rect, const QString& style, QWidget* parent) {
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setTextFormat(Qt::PlainText);
    view->setGeometry(rect);
    view->setStyleSheet(style);
    return view;
}

} // namespace

ServiceComfirmNormalCell::ServiceComfirmNormalCell() : TableViewCell(kReuseIdentifier) {
    setObjectName(QStringLiteral("ServiceComfirmNormalCell"));
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_serviceImageView = label(QStringLiteral("serviceImageView"), QRect(12, 10, 50, 50), QString(), this);
    m_serviceImageView->setScaledContents(true);
    m_serviceNameLabel = label(QStringLiteral("serviceNameLabel"), QRect(74, 10, 180, 22),
                               QStringLiteral("font-size: 15px; color: #333333;"), this);
    m_serviceSinglePriceLabel = label(QStringLiteral("serviceSinglePriceLabel"), QRect(74, 40, 120, 20),
                                      QStringLiteral("font-size: 13px; color: #999999;"), this);
    m_serviceCountLabel = label(QStringLiteral("serviceCountLabel"), QRect(200, 40, 60, 20),
                                QStringLiteral("font-size: 13px; color: #999999;"), this);
    m_serviceTotalPriceLabel = label(QStringLiteral("serviceTotalPriceLabel"), QRect(265, 25, 95, 20),
                                     QStringLiteral("font-size: 15px; color: #f25b4b;"), this);
    m_serviceTotalPriceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("lineH"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #dddddd;"));
    line->setGeometry(12, kHeight - 1, 363, 1);
}

void ServiceComfirmNormalCell::fillCellWithModel(const ServiceCategoryModel& model) {
    ServiceImage::show(m_serviceImageView, model.attachmentPath,
                       imageNamed(QStringLiteral("morentupian"), m_serviceImageView->size()));
    m_serviceNameLabel->setText(model.name);
    const double price = model.price.toDouble();
    m_serviceSinglePriceLabel->setText(QString::asprintf("%.1f/", price) + model.unit);
    m_serviceCountLabel->setText(QString::number(model.count));
    m_serviceTotalPriceLabel->setText(QString::asprintf("%.1f", double(model.count) * price));
}
