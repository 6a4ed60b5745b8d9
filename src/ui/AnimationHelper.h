#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRect>

class QLabel;
class QWidget;

// The add-to-cart flight: a round copy of a goods picture flies along a curve to the cart tab,
// shrinking and fading on its way, and is taken away when it lands. The controller hears the end
// through an invokable animationDidStop(QString animationName, bool finished) when it has one.
class AnimationHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kFlightMs = 800;

    explicit AnimationHelper(QObject* parent = nullptr);

    QWidget* dotLayer() const { return m_dotLayer; }
    double endPointX = 0;
    double endPointY = 0;
    QPainterPath path;
    QPointer<QObject> controller;

    // The rectangle is not used: the flight starts at `point`, offset by half the picture's size.
    void joinCartAnimationWithRect(const QRect& rect, QWidget* view, QPointF point, QLabel* animationView);
    void groupAnimation();
    void removeFromLayer(QWidget* layer);

private:
    void place(double progress);

    QPointer<QWidget> m_dotLayer;
};
