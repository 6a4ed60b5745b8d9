#pragma once

#include "ui/PlainButton.h"

#include <QWidget>
#include <functional>

// The navigation-bar title of the home and store tabs: the chosen community's name (or
// "选择小区") on a button that runs the block its screen set, which switches the community.
// The screen sizes the view; it starts at 160 × 40.
class CommunityNameShowView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 160;
    static constexpr int kHeight = 40;

    explicit CommunityNameShowView(QWidget* parent = nullptr);

    QPushButton* communityShowButton() const { return m_communityShowButton; }
    // Set by the screen before the view is shown.
    std::function<void()> blcok;
    void setBlcok(std::function<void()> block) { blcok = std::move(block); }

    // Shows `name`, or "选择小区" when it is empty, and takes the width that name needs.
    void showCommunityName(const QString& name);

    void changeCommunity();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PlainButton* m_communityShowButton;
};
