#pragma once

#include "platform/TableViewCell.h"

#include <functional>

class QLabel;
class QPushButton;

// A row of either address book: receiver and phone, the address text, an edit button and the mark
// of the address in use.
class AddressCell : public TableViewCell {
    Q_OBJECT
public:
    explicit AddressCell(const QString& reuseIdentifier);

    QPushButton* editAddressButton() const { return m_editAddressButton; }
    QLabel* namePhoneLabel() const { return m_namePhoneLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QWidget* selectView() const { return m_selectView; }

    // The row the edit button reports.
    int tag = 0;
    std::function<void(int)> editClicked;

protected:
    void fill(const QString& namePhone, const QString& address, bool selected);

private:
    QPushButton* m_editAddressButton;
    QLabel* m_namePhoneLabel;
    QLabel* m_addressLabel;
    QLabel* m_selectView;
};
