#pragma once

#include "app/BackViewController.h"

class QLineEdit;

// Changes the customer's name: sent to the server first, kept only once the server agrees.
class UsernameViewController final : public BackViewController {
    Q_OBJECT
public:
    explicit UsernameViewController(QWidget* parent = nullptr);

    QLineEdit* usernameTextField = nullptr;

    void saveUsernameClick();
    void viewTapClick();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;
};
