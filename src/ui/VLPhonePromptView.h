#pragma once

#include "ui/SpringPopupView.h"

class QLabel;

// A centred call prompt with a title and a phone number; confirm dials the number, cancel only
// closes. A number with anything but digits, "+" and "-" is never dialled.
class VLPhonePromptView : public SpringPopupView {
    Q_OBJECT
public:
    static constexpr int kBoxWidth = 270;
    static constexpr int kConfirmFadeOutMs = 100;

    VLPhonePromptView(const QString& title, const QString& phoneNumber, QWidget* parent = nullptr);

    QString phoneNumber;
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* phoneLabel() const { return m_phoneLabel; }

    void show();
    void hide();
    void cancelButtonClick();
    void confirmButtonClick();

    static bool isDialable(const QString& number);
    // Dials a dialable number; where the system has nothing to dial with, a notice says so and
    // shows the number, for the customer to call from a phone.
    static void dial(const QString& number);

private:
    QLabel* m_titleLabel;
    QLabel* m_phoneLabel;
    bool m_closing = false;
};
