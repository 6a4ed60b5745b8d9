#pragma once

#include "platform/RefreshControl.h"

// Pull-to-refresh: pulled down past the top (or F5, or the wheel at the top), it stays open while its
// owner reloads and closes on endRefreshing.
class RefreshHeader : public RefreshControl {
    Q_OBJECT
public:
    enum class State { Idle, Pulling, Refreshing };

    explicit RefreshHeader(std::function<void()> refreshingBlock = {}, QWidget* parent = nullptr);

    // Opens the header above the content and runs the refreshing block.
    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return m_state == State::Refreshing; }
    State state() const { return m_state; }

    QSize sizeHint() const override;

private:
    friend class ScrollView;

    int insetHeight() const { return isRefreshing() ? sizeHint().height() : 0; }
    void scrollViewMoved();
    // True when the release started a refresh.
    bool scrollViewReleased();
    void setState(State state);

    State m_state = State::Idle;
};
