/*
 * Runs the add-to-cart flight: joinCartAnimationWithRect builds a cubic path from the picture to
 * endPointX and endPointY, which the caller sets beforehand, and places a FlyingDot copy of the
 * picture on the given view. groupAnimation then drives place over kFlightMs, which moves, turns,
 * shrinks and fades the dot along the path, and at the end removes the dot and tells the
 * controller.
 */
#include "ui/AnimationHelper.h"

#include "platform/Animation.h"
#include "platform/Window.h"

#include <QEasingCurve>
#include <QLabel>
#include <QPainter>

namespace {

// The picture, clipped to its rounded corners, at the size, turn and opacity of the moment.
class FlyingDot : public QWidget {
public:
    // Mouse events pass through the dot to whatever lies beneath it.
    FlyingDot(const QPixmap& image, QSize size, double cornerRadius, QWidget* parent)
        : QWidget(parent), m_image(image), m_size(size), m_cornerRadius(cornerRadius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(size);
    }

    void setFlight(QPointF centre, double scale, double opacity, double angle) {
        m_scale = scale;
        m_opacity = opacity;
        m_angle = angle;
        // Room for the turned picture; it is drawn about the middle.
        const int side = qCeil(qMax(m_size.width(), m_size.height()) * 1.5);
        // A 40×30 dot gives a side of 60, so a centre at (100, 200) puts the widget at (70, 170).
        setGeometry(qRound(centre.x() - side / 2.0), qRound(centre.y() - side / 2.0), side, side);
        update();
    }

    QSize dotSize() const { return m_size; }
    double cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent*) override {
        // At zero scale, the end of the shrink, nothing is drawn.
        if (m_scale <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setOpacity(m_opacity);
        // Moving the origin to the middle before turning and scaling makes both happen about the
        // dot's centre.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.scale(m_scale, m_scale);
        const QRectF dot(-m_size.width() / 2.0, -m_size.height() / 2.0, m_size.width(), m_size.height());
        QPainterPath clip;
        clip.addRoundedRect(dot, m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
        painter.drawPixmap(dot, m_image, QRectF(m_image.rect()));
    }

private:
    QPixmap m_image;
    QSize m_size;
    double m_cornerRadius;
    double m_scale = 1.0;
    double m_opacity = 1.0;
    double m_angle = 0.0;
};

} // namespace

AnimationHelper::AnimationHelper(QObject* parent) : QObject(parent) {}

void AnimationHelper::joinCartAnimationWithRect(const QRect&, QWidget* view, QPointF point,
                                                QLabel* animationView) {
    const QSizeF imageSize = animationView->size();
    path = QPainterPath(point + QPointF(imageSize.width() / 2, imageSize.height() / 2));
    // The control points are the start point and a point at the window's middle, 50 below the
    // start, which bends the curve before it reaches the end point.
    path.cubicTo(point, QPointF(Window::kWidth / 2.0, point.y() + 50), QPointF(endPointX, endPointY));

    const QSize dotSize(qRound(imageSize.width() / 2), qRound(imageSize.height() / 2));
    // A quarter of the picture's half-sizes together: a circle when the picture is square.
    const double radius = (imageSize.width() / 2 + imageSize.height() / 2) / 4;
    auto* dot = new FlyingDot(animationView->pixmap(), dotSize, radius, view);
    dot->setObjectName("dotLayer");
    m_dotLayer = dot;
    // Placing at progress 0 before showing keeps the first frame at the path's start.
    place(0);
    dot->show();
    dot->raise();
    groupAnimation();
}

void AnimationHelper::groupAnimation() {
    // The dot is captured here, so the end removes this flight's dot even if a later flight has
    // replaced m_dotLayer.
    QPointer<QWidget> dot = m_dotLayer;
    Animation::run(
        this, kFlightMs, [this](double progress) { place(progress); },
        [this, dot] {
            removeFromLayer(dot);
            // The controller is told only if it still exists and declares the method.
            if (controller && controller->metaObject()->indexOfMethod("animationDidStop(QString,bool)") >= 0)
                QMetaObject::invokeMethod(controller, "animationDidStop", Q_ARG(QString, "groupsAnimation"),
                                          Q_ARG(bool, true));
        },
        QEasingCurve::Linear);
}

void AnimationHelper::removeFromLayer(QWidget* layer) {
    if (!layer)
        return;
    layer->hide();
    layer->deleteLater();
}

void AnimationHelper::place(double progress) {
    auto* dot = static_cast<FlyingDot*>(m_dotLayer.data());
    if (!dot)
        return;
    // Within the 0.8 s flight the shrink runs over 1.0 s and the fade over the first 0.5 s.
    const double seconds = progress * kFlightMs / 1000.0;
    const double shrink = QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(qMin(1.0, seconds / 1.0));
    const double fade = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(qMin(1.0, seconds / 0.5));
    // At the landing, 0.8 s, InOutQuad(0.8) is 0.92, so scale 0.08; the fade is done by 0.5 s,
    // leaving opacity 0.1. The path angle is counterclockwise while the painter turns clockwise,
    // hence the minus sign.
    dot->setFlight(path.pointAtPercent(progress), 1.0 - shrink, 1.0 - 0.9 * fade,
                   -path.angleAtPercent(progress));
}
