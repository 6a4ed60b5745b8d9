#pragma once

#include "app/BackViewController.h"

#include <QString>

class QLineEdit;

// What the profile's pages say when the server took a change that this device could not keep.
inline const QString kProfileNotSaved = QStringLiteral("资料保存失败！");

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
