#pragma once

#include "app/BackViewController.h"

class QLineEdit;

// A field for a coupon's exchange code. The server offers no exchange, so saving sends nothing.
class ExchangeViewController final : public BackViewController {
    Q_OBJECT
public:
    explicit ExchangeViewController(QWidget* parent = nullptr);

    QLineEdit* exchangeCodeTextField = nullptr;

    void exchangeCodeClick();
    void viewTapClick();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;
};
