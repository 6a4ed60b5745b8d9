#pragma once

#include "platform/IndexPath.h"
#include "platform/TableViewCell.h"

class QLabel;
class QPushButton;
class ServiceCategoryCell;
class ServiceCategoryModel;
class ServiceCountField;
class ServiceCountStepper;

// What a catalogue item row reports, as the section header does for its own quantity.
class ServiceCategoryCellDelegate {
public:
    virtual ~ServiceCategoryCellDelegate() = default;
    virtual void cellClickInCountAddButton(ServiceCategoryCell& cell, QPushButton* button,
                                           const QString& content) = 0;
    virtual void cellClickInCountReduceButton(ServiceCategoryCell& cell, QPushButton* button,
                                              const QString& content) = 0;
    virtual void cellBeginInputWithContent(ServiceCategoryCell& cell, const QString& content) = 0;
    virtual void cellEndInputWithContent(ServiceCategoryCell& cell, const QString& content) = 0;
};

// One item of an open catalogue section, with its price and stepper.
class ServiceCategoryCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static inline const QString kReuseIdentifier = QStringLiteral("categoryTableViewCell");

    ServiceCategoryCell();

    IndexPath path;
    // Not owned; the catalogue outlives its rows.
    ServiceCategoryCellDelegate* delegate = nullptr;

    void fillCellWithModel(const ServiceCategoryModel& model);
    // A row shows no selection.
    void setSelected(bool selected, bool animated = false) override;

    QLabel* serviceNameLabel() const { return m_serviceNameLabel; }
    QLabel* singlePriceLabel() const { return m_singlePriceLabel; }
    ServiceCountStepper* stepper() const { return m_stepper; }
    ServiceCountField* inputCountTF() const;

private:
    QLabel* m_serviceImageView;
    QLabel* m_serviceNameLabel;
    QLabel* m_singlePriceLabel;
    ServiceCountStepper* m_stepper;
};
