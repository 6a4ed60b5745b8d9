#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>

// The count badge on a button: a label on a filled shape with rounded ends. `frame` is where the
// badge stands at rest, in the button's coordinates; `scale` grows or shrinks it about the frame's
// centre for the bounce and the shrink-away, like a layer transform would.
//
// A child widget is clipped to its parent, and a badge usually stands out over the button's
// corner, so the label lives beside the button (in the button's parent) and follows the button's
// place, order and visibility. A button without a parent holds the label itself until it gets one.
class BadgeLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale)
    Q_PROPERTY(QRectF frame READ frame WRITE setFrame)
public:
    explicit BadgeLabel(QWidget* button);

    QWidget* button() const { return m_button; }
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

    // Shown or hidden by its owner; it is seen only while the button is too.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void home();
    void place();
    void applyVisibility();

    QPointer<QWidget> m_button;
    QRectF m_frame;
    double m_scale = 1.0;
    double m_cornerRadius = 0.0;
    QColor m_backgroundColor;
    bool m_wanted = true;
    bool m_rehoming = false;
};
