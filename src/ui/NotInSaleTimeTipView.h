#pragma once

#include "platform/WindowOverlay.h"

#include <functional>

// The notice that a shop is outside its opening hours, over the whole half-darkened window. Its
// button takes the notice away first and then reports.
class NotInSaleTimeTipView : public WindowOverlay {
    Q_OBJECT
public:
    explicit NotInSaleTimeTipView(QWidget* parent = nullptr);

    std::function<void()> block;
    void setBlock(std::function<void()> handler) { block = std::move(handler); }

    void show();
    void iKnow();

private:
    bool m_done = false;
};
