#pragma once

#include "platform/ViewController.h"

// The root of the community store tab. For now the page shows only its title: the current community.
class FlashPurchaseViewController : public ViewController {
    Q_OBJECT
public:
    explicit FlashPurchaseViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
