#pragma once

#include <QWidget>
#include <functional>

class QLabel;

// The hub's title: the kind of order shown, with a small arrow that says it can be changed.
class OrderTitleView final : public QWidget {
    Q_OBJECT
public:
    explicit OrderTitleView(const QRect& frame, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // Runs on a tap anywhere on the title.
    std::function<void()> tapHandler;

    QLabel* titleLabel;
    QLabel* imageView;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
