#pragma once

#include "platform/ViewController.h"

// The base of pushed pages that need nothing on their bar but a way back.
class BackViewController : public ViewController {
    Q_OBJECT
public:
    explicit BackViewController(QWidget* parent = nullptr);

    void backToViewController();

protected:
    void viewDidLoad() override;
};
