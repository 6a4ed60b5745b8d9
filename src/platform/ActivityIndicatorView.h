#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning wheel of spokes that shows work in progress. It hides itself while stopped, so a view
// can keep one in place and only start and stop it.
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicatorView(QWidget* parent = nullptr, QColor color = Qt::white, int side = 37);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSpokes = 12;

    QColor m_color;
    int m_side;
    int m_phase = 0;
    QTimer m_timer;
};
