#pragma once

#include <QFont>
#include <QPointer>
#include <QSize>
#include <QWidget>

class ActivityIndicatorView;
class QLabel;
class QTimer;
class QVariantAnimation;

// A progress and message overlay: a dark rounded box in the middle of the view it covers, with a
// spinner, a picture or nothing above a text. While it is shown it takes the clicks meant for the
// view below. A show cancels a timed hide that is still pending, and a hide that is still fading.
class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Indeterminate, CustomView, Text };
    static constexpr int kFadeMs = 300;

    explicit ProgressOverlay(QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const;
    void setLabelText(const QString& text);
    QFont labelFont() const;
    void setLabelFont(const QFont& font);
    QSize minSize() const { return m_minSize; }
    void setMinSize(const QSize& size);
    // A box height for the next layout only; it is cleared once applied.
    void setBoxHeightForNextLayout(int height);
    QWidget* customView() const { return m_customView; }
    // Takes ownership; the previous custom view is deleted.
    void setCustomView(QWidget* view);
    bool removeFromSuperViewOnHide() const { return m_removeFromSuperViewOnHide; }
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeFromSuperViewOnHide = remove; }
    // The box, for looks and for tests.
    QWidget* box() const { return m_box; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, int afterDelayMs);
    // Shown and not on its way out.
    bool isShowing() const { return isVisible() && !m_hiding; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Settings lay the box out once control returns to the event loop, or at once when it shows;
    // a box height for the next layout thus outlives the settings made with it.
    void scheduleLayout();
    void layOutBox();
    void setOpacity(double opacity);
    void finishHiding();
    void stopFading();

    Mode m_mode = Mode::Indeterminate;
    QSize m_minSize;
    int m_nextBoxHeight = 0;
    bool m_removeFromSuperViewOnHide = false;
    bool m_hiding = false;
    bool m_layoutPending = false;
    QWidget* m_box;
    ActivityIndicatorView* m_indicator;
    QPointer<QWidget> m_customView;
    QLabel* m_label;
    // The pending timed hide; a child named "hideTimer".
    QTimer* m_hideTimer;
    bool m_hideAnimated = true;
    QPointer<QVariantAnimation> m_fade;
};
