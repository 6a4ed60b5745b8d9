#include "services/ServiceCategoryCell.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Images.h"
#include "services/ServiceCountStepper.h"
#include "services/ServiceImage.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

ServiceCategoryCell::ServiceCategoryCell() : TableViewCell(kReuseIdentifier) {
    setObjectName(QStringLiteral("ServiceCategoryCell"));
    setBackgroundColor(colorWithHexString(QStringLiteral("#f6f6f6"), 1.0));
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);

    m_serviceImageView = new QLabel(this);
    m_serviceImageView->setObjectName(QStringLiteral("serviceImageView"));
    m_serviceImageView->setGeometry(24, 10, 50, 50);
    m_serviceImageView->setScaledContents(true);

    m_serviceNameLabel = new QLabel(this);
    m_serviceNameLabel->setObjectName(QStringLiteral("serviceNameLabel"));
    m_serviceNameLabel->setTextFormat(Qt::PlainText);
    m_serviceNameLabel->setGeometry(86, 10, 160, 22);
    m_serviceNameLabel->setStyleSheet(QStringLiteral("font-size: 15px; color: #333333;"));

    m_singlePriceLabel = new QLabel(this);
    m_singlePriceLabel->setObjectName(QStringLiteral("singlePriceLabel"));
    m_singlePriceLabel->setTextFormat(Qt::PlainText);
    m_singlePriceLabel->setGeometry(86, 40, 120, 20);
    m_singlePriceLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: #f25b4b;"));

    m_stepper = new ServiceCountStepper(true, this);
    m_stepper->countShowView()->setObjectName(QStringLiteral("countView"));
    m_stepper->setGeometry(245, 20, 120, 30);

    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("lineH"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #dddddd;"));
    line->setGeometry(0, kHeight - 1, 375, 1);

    connect(m_stepper, &ServiceCountStepper::added, this,
            [this](QPushButton* button, const QString& content) {
                if (delegate)
                    delegate->cellClickInCountAddButton(*this, button, content);
            });
    connect(m_stepper, &ServiceCountStepper::reduced, this,
            [this](QPushButton* button, const QString& content) {
                if (delegate)
                    delegate->cellClickInCountReduceButton(*this, button, content);
            });
    connect(m_stepper, &ServiceCountStepper::beginInput, this, [this](const QString& content) {
        if (delegate)
            delegate->cellBeginInputWithContent(*this, content);
    });
    connect(m_stepper, &ServiceCountStepper::endInput, this, [this](const QString& content) {
        if (delegate)
            delegate->cellEndInputWithContent(*this, content);
    });
}

ServiceCountField* ServiceCategoryCell::inputCountTF() const {
    return m_stepper->inputCountTF();
}

void ServiceCategoryCell::fillCellWithModel(const ServiceCategoryModel& model) {
    ServiceImage::show(m_serviceImageView, model.attachmentPath,
                       imageNamed(QStringLiteral("morentupian"), m_serviceImageView->size()));
    m_serviceNameLabel->setText(model.name);
    m_singlePriceLabel->setText(model.price + QLatin1Char('/') + model.unit);
    m_stepper->setCount(model.count);
}

void ServiceCategoryCell::setSelected(bool, bool) {}
