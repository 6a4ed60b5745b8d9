#pragma once

#include "platform/ViewController.h"

class ScrollView;

// The four pages shown at the first launch; tapping the last one leads to the city chooser.
class GuideViewController : public ViewController {
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;

    explicit GuideViewController(QWidget* parent = nullptr);

    ScrollView* guideImageScrollView() const { return m_guideImageScrollView; }
    void click();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScrollView* m_guideImageScrollView = nullptr;
};
