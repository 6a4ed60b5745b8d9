#pragma once

#include <QPushButton>

// A button that draws only its icon and its text, centred, with no frame, background or padding.
// It stands in for a style sheet that says only that: a single widget with a style sheet makes Qt
// build its style sheet machinery and polish every later widget through it, which the first frame
// of the home tab paid for several times over.
class PlainButton : public QPushButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);
    explicit PlainButton(const QString& text, QWidget* parent = nullptr);

    // The colour of the text; the font is the widget's own.
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
