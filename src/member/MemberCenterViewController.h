#pragma once

#include "platform/ViewController.h"

// The root of the me tab. For now the page shows only its title.
class MemberCenterViewController : public ViewController {
    Q_OBJECT
public:
    explicit MemberCenterViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
