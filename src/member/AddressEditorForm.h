#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class ViewController;

// The form that both address editors show: receiver, phone, the region buttons, the street and the
// save button; and what the two editors do alike: the contact checks and the asked-for delete.
class AddressEditorForm : public QWidget {
    Q_OBJECT
public:
    // `cityTitle` labels the region button; a community button follows it when `withArea`.
    AddressEditorForm(const QString& cityTitle, bool withArea, QWidget* parent = nullptr);

    QLineEdit* usernameTextField() const { return m_usernameTextField; }
    QLineEdit* phoneNumberTextField() const { return m_phoneNumberTextField; }
    QLineEdit* addressTextField() const { return m_addressTextField; }
    QPushButton* chooseCityButton() const { return m_chooseCityButton; }
    QPushButton* chooseAreaButton() const { return m_chooseAreaButton; }
    QLabel* nextCityImageView() const { return m_nextCityImageView; }
    QLabel* nextAreaImageView() const { return m_nextAreaImageView; }
    QPushButton* saveButton() const { return m_saveButton; }

    // The text of the first failing check of receiver and phone, or a null text when both pass.
    // Nothing is trimmed: what the customer typed is what the server gets.
    QString contactProblem() const;
    // The text of the street check, or a null text.
    QString streetProblem() const;

    static void setButtonTitle(QPushButton* button, const QString& title, const QString& colourHex);
    // Asks "确定删除地址？" and deletes the address on the server; on success `deleted` runs and the
    // page pops. A refusal or a lost connection leaves the page open.
    static void askAndDelete(ViewController* page, qint64 addressId, std::function<void()> deleted);

private:
    QLineEdit* m_usernameTextField;
    QLineEdit* m_phoneNumberTextField;
    QLineEdit* m_addressTextField;
    QPushButton* m_chooseCityButton;
    QPushButton* m_chooseAreaButton = nullptr;
    QLabel* m_nextCityImageView;
    QLabel* m_nextAreaImageView = nullptr;
    QPushButton* m_saveButton;
};
