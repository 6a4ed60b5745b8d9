#pragma once

#include "platform/ProgressOverlay.h"

#include <QString>

// The one shared progress and message overlay of the app, used only through its class operations.
// Every show replaces what the overlay showed before and cancels a timed hide still pending, so a
// loading text that follows a success toast stays up.
class VLProgressHUD : public ProgressOverlay {
    Q_OBJECT
public:
    // The shared overlay, made at the first call (again if the window that held it is gone).
    static VLProgressHUD* sharedHUD();

    static void showLoadingText(const QString& text);
    static void showSuccessText(const QString& text);
    static void showFailureText(const QString& text);
    static void showText(const QString& text);
    static void hide();

    // The same on a given view: the status forms take that view's bounds, the text form keeps its frame.
    static void showLoadingText(const QString& text, QWidget* view);
    static void showSuccessText(const QString& text, QWidget* view);
    static void showFailureText(const QString& text, QWidget* view);
    static void showText(const QString& text, QWidget* view);

    // Status 0 success, 1 failure, 2 loading; a null view means the key window.
    static void showStatus(int status, const QString& text, QWidget* view);

    static constexpr int kSuccessHideMs = 500;
    static constexpr int kFailureHideMs = 1000;
    static constexpr int kTextHideMs = 500;

private:
    explicit VLProgressHUD(QWidget* parent = nullptr);
    static QWidget* keyWindowLayer();
    static void showText(const QString& text, QWidget* view, bool keepFrame);
};
