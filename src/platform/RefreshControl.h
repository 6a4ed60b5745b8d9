#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class ScrollView;

// What the pull-to-refresh header and the load-more footer share: the state label in the secondary
// text colour, the refreshing block, and the scroll view they are attached to.
class RefreshControl : public QWidget {
    Q_OBJECT
public:
    void setRefreshingBlock(std::function<void()> block) { m_refreshingBlock = std::move(block); }
    QString stateText() const;

protected:
    RefreshControl(std::function<void()> refreshingBlock, const QString& objectName, QWidget* parent);

    void setStateText(const QString& text);
    void runRefreshingBlock();
    ScrollView* scrollView() const;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ScrollView;

    std::function<void()> m_refreshingBlock;
    QLabel* m_label;
    QPointer<ScrollView> m_scrollView;
};
