#pragma once

#include "platform/ViewController.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

// The app's one window, phone-sized. From bottom to top it holds the root screen, the screens
// presented over it (each over the whole window, the last one on top) and the overlay layer, in
// which pop-ups and sheets cover everything else.
class Window : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 375;
    static constexpr int kHeight = 667;
    // The length of a presentation sliding in from the bottom or out again.
    static constexpr int kPresentationMs = 300;

    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    ViewController* rootViewController() const { return m_root; }
    // The old root and everything presented over it are let go.
    void setRootViewController(ViewController* controller);
    void makeKeyAndVisible();
    bool isKeyAndVisible() const { return m_keyAndVisible; }

    // Full-window parent of overlays; shown only while one of them is shown, so that it never
    // swallows clicks meant for the screens.
    QWidget* overlayLayer() const { return m_overlayLayer; }

    // The presented screens, bottom first (the root not included).
    QList<ViewController*> presentedViewControllers() const;
    // The screen seen on top: the last presented one, else the root.
    ViewController* topViewController() const;
    ViewController* screenAbove(ViewController* topLevel) const;
    ViewController* screenBelow(ViewController* topLevel) const;
    bool holds(ViewController* controller) const;

    void present(ViewController* controller, bool animated, std::function<void()> completion);
    // Takes away every presented screen above `keep`, the top one visibly.
    void dismissAbove(ViewController* keep, bool animated, std::function<void()> completion);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finishRunningTransition();
    void updateOverlayLayer();
    void hideOverlaysNeverShown();
    void showOverlayLayer();
    void placeUnderOverlays(QWidget* widget);

    QPointer<ViewController> m_root;
    std::vector<QPointer<ViewController>> m_presented;
    QWidget* m_overlayLayer;
    QPointer<QVariantAnimation> m_transition;
    bool m_keyAndVisible = false;
};
