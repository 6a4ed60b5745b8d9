#pragma once

#include <QColor>
#include <QLabel>

// The count badge on a button: a label on a filled shape with rounded ends. `frame` is where the
// badge stands at rest; `scale` grows or shrinks it about the frame's centre for the bounce and
// the shrink-away, like a layer transform would.
class BadgeLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame)
public:
    explicit BadgeLabel(QWidget* parent = nullptr);

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);
    double scale() const { return m_scale; }
    void setScale(double scale);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    QColor textColor() const;
    void setTextColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QRectF m_frame;
    double m_scale = 1.0;
    double m_cornerRadius = 0.0;
    QColor m_backgroundColor;
};
