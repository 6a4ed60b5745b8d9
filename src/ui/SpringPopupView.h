#pragma once

#include "platform/WindowOverlay.h"

#include <QPixmap>

class QLabel;
class QPushButton;

// A centred pop-up box over a dimmed window: it springs in from half size with a slight bounce
// and shrinks while it fades out. While it moves, a picture of the box is drawn in its place.
class SpringPopupView : public WindowOverlay {
    Q_OBJECT
public:
    static constexpr int kSpringMs = 400;
    static constexpr int kBackgroundInMs = 300;
    static constexpr int kFadeOutMs = 200;

    explicit SpringPopupView(QWidget* parent = nullptr);

protected:
    void popIn();
    void popOut(int ms, std::function<void()> completion = {});
    // Puts the box, laid out at the given size, in the middle of the window.
    void centreBox(QSize size);
    // The look shared by the boxes: a flat button of the button row and a grey hairline.
    QPushButton* boxButton(const QString& text, const QString& colour, const QString& objectName);
    QLabel* hairline(const QString& objectName, const QRect& frame);

    void applyProgress(double progress) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void takeSnapshot();

    bool m_leaving = false;
    QPixmap m_snapshot;
    double m_boxScale = 1.0;
    double m_boxAlpha = 1.0;
};
