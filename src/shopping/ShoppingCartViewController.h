#pragma once

#include "platform/ViewController.h"

// The root of the cart tab. For now the page shows only its title.
class ShoppingCartViewController : public ViewController {
    Q_OBJECT
public:
    explicit ShoppingCartViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
