#pragma once

#include "platform/IndexPath.h"
#include "platform/TableViewCell.h"

class QLabel;
class QPushButton;
class ServiceCategoryModel;
class ServiceComfirmEditCell;
class ServiceCountField;
class ServiceCountStepper;

// What a line in edit mode reports; the texts are the quantity shown before the change.
class EditCellDelegate {
public:
    virtual ~EditCellDelegate() = default;
    virtual void cellClickedInDeleteButton(ServiceComfirmEditCell& cell, QPushButton* button) = 0;
    virtual void cellClickedInAddButton(ServiceComfirmEditCell& cell, QPushButton* button,
                                        const QString& content) = 0;
    // The line sets no lower limit itself: the page asks before a line of 1 goes.
    virtual void cellClickedInReduceButton(ServiceComfirmEditCell& cell, QPushButton* button,
                                           const QString& content) = 0;
    virtual void cellBeginInputWithContent(ServiceComfirmEditCell& cell, const QString& content) = 0;
    virtual void cellEndInputWithContent(ServiceComfirmEditCell& cell, const QString& content) = 0;
};

// A line of the service order confirmation in edit mode: a stepper and a delete button.
class ServiceComfirmEditCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;
    static inline const QString kReuseIdentifier = QStringLiteral("comfirmEditCell");

    ServiceComfirmEditCell();

    IndexPath path;
    // Not owned; the page outlives its lines.
    EditCellDelegate* delegate = nullptr;

    void fillCellWithModel(const ServiceCategoryModel& model);

    ServiceCountField* inputCountTF() const;
    ServiceCountStepper* stepper() const { return m_stepper; }
    QPushButton* deleteButton() const { return m_deleteButton; }

    void deleteCategory();

private:
    QLabel* m_serviceImageView;
    QLabel* m_serviceNameLabel;
    QLabel* m_serviceSinglePriceLabel;
    ServiceCountStepper* m_stepper;
    QPushButton* m_deleteButton;
};
