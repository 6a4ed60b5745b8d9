#pragma once

#include <QWidget>

class QLabel;

// An empty-list notice; the screen puts its own text into messageTipViewLabel.
class EmptyGoodsTipView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyGoodsTipView(const QRect& frame, QWidget* parent = nullptr);

    QLabel* messageTipViewLabel() const { return m_messageTipViewLabel; }

private:
    QLabel* m_messageTipViewLabel;
};
