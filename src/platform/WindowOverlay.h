#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

// The base of full-window pop-ups and bottom sheets: it covers the whole window, the bars and the
// presented screens included, over a dimmed background, and brings its content panel in and out
// with an animation. While it animates it takes no input, so a quick second tap on a button that
// closes it is not reported twice. After hiding it deletes itself (unless told to stay).
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Style { Fade, SlideFromBottom };
    static constexpr int kShowMs = 300;
    static constexpr int kHideMs = 200;

    explicit WindowOverlay(Style style = Style::Fade, QWidget* parent = nullptr);
    ~WindowOverlay() override;

    Style style() const { return m_style; }
    // How dark the background gets once shown, 0 to 1.
    double dimAlpha() const { return m_dimAlpha; }
    void setDimAlpha(double alpha);
    void setShowDuration(int ms) { m_showMs = ms; }
    void setHideDuration(int ms) { m_hideMs = ms; }
    // A hidden overlay that stays may be shown again; by default it deletes itself.
    void setDeletesOnHide(bool deletes) { m_deletesOnHide = deletes; }

    // The panel that the pop-up builds its look in, at the place where it rests when shown.
    QWidget* contentView() const { return m_content; }
    void setContentGeometry(const QRect& rect);

    // Puts the overlay on top of the window and animates it in; the completion runs when it stands.
    void showInWindow(std::function<void()> completion = {});
    // Animates it out and takes it off the window; a second call while it goes does nothing.
    void dismiss(std::function<void()> completion = {});

    bool isShown() const { return m_phase == Phase::Shown; }
    bool isAnimating() const { return m_phase == Phase::Showing || m_phase == Phase::Hiding; }

signals:
    void shown();
    void hidden();

protected:
    // How far in the overlay is, 0 (gone) to 1 (shown). Subclasses may move more than the panel.
    virtual void applyProgress(double progress);
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Phase { Hidden, Showing, Shown, Hiding };
    void setAnimating(bool animating);
    void stopAnimation();

    Style m_style;
    Phase m_phase = Phase::Hidden;
    double m_dimAlpha = 0.4;
    double m_progress = 0.0;
    int m_showMs = kShowMs;
    int m_hideMs = kHideMs;
    bool m_deletesOnHide = true;
    QWidget* m_content;
    QRect m_contentRest;
    bool m_filtering = false;
    QPointer<QVariantAnimation> m_animation;
};
