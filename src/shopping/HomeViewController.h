#pragma once

#include "platform/ViewController.h"

// The root of the home tab. For now the page shows only its title: the current community.
class HomeViewController : public ViewController {
    Q_OBJECT
public:
    explicit HomeViewController(QWidget* parent = nullptr);

protected:
    void viewDidLoad() override;
};
