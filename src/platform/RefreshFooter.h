#pragma once

#include "platform/RefreshControl.h"

// Load-more: sits after the last row and starts loading when the user scrolls it fully into view
// (or clicks it). A hidden footer takes no room and never loads.
class RefreshFooter : public RefreshControl {
    Q_OBJECT
public:
    enum class State { Idle, Refreshing, NoMoreData };

    explicit RefreshFooter(std::function<void()> refreshingBlock = {}, QWidget* parent = nullptr);

    void beginRefreshing();
    void endRefreshing();
    // Stops loading and shows the text until resetNoMoreData.
    void endRefreshingWithNoMoreData(const QString& text = QStringLiteral("没有更多数据了"));
    void resetNoMoreData();
    bool isRefreshing() const { return m_state == State::Refreshing; }
    State state() const { return m_state; }

    QSize sizeHint() const override;
    void setVisible(bool visible) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class ScrollView;

    int insetHeight() const { return isHidden() ? 0 : sizeHint().height(); }
    void scrollViewScrolledByUser();
    void setState(State state, const QString& text);

    State m_state = State::Idle;
};
