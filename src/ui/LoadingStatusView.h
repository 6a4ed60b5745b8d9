#pragma once

#include <QWidget>
#include <functional>

class ActivityIndicatorView;
class QPushButton;

// Covers a page while its first request runs, turns into a network-error pane with a retry button
// when the request fails, and goes away once the data has arrived. The page keeps owning it after
// it goes, so a later first load may show the same view again.
class LoadingStatusView : public QWidget {
    Q_OBJECT
public:
    explicit LoadingStatusView(QWidget* parent = nullptr);

    // Set before showLoadingToView: it repeats the page's request.
    std::function<void()> tryAgainClick;
    void setTryAgainClick(std::function<void()> block) { tryAgainClick = std::move(block); }

    void showLoadingToView(QWidget* view);
    void showNetworkError();
    void showSuccess();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void againButtonClick();

    QWidget* m_loadingView;
    ActivityIndicatorView* m_activityView;
    QWidget* m_networkErrorView;
    QPushButton* m_againButton;
};
