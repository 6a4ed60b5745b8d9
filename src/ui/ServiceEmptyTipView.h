#pragma once

#include <QWidget>
#include <functional>

class QPushButton;

// An empty-list notice with an add-more button. The button takes the notice away first and then
// reports, so the block finds the list without it.
class ServiceEmptyTipView : public QWidget {
    Q_OBJECT
public:
    explicit ServiceEmptyTipView(const QRect& frame, QWidget* parent = nullptr);

    std::function<void()> block;
    void setBlock(std::function<void()> handler) { block = std::move(handler); }

    void addMore();

private:
    QPushButton* m_addMoreButton;
};
