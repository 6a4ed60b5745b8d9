/*
 * Drives one lazily made progress overlay through static calls. Each show fetches or remakes the
 * shared overlay, resets its label, font, size limit and mode, and moves it under the given view
 * or else the key window's overlay layer. It then shows the overlay and, for every form but
 * loading, schedules a timed hide. The shared pointer is weak, so after its parent is destroyed
 * the next call builds a new overlay.
 */
#include "ui/VLProgressHUD.h"

#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/Window.h"

#include <QLabel>
#include <QPointer>

namespace {

enum Status { Success = 0, Failure = 1, Loading = 2 };

QFont hudFont() {
    QFont font;
    font.setPixelSize(15);
    return font;
}

QLabel* imageView(const QString& name) {
    auto* view = new QLabel;
    const QPixmap image = imageNamed(name);
    view->setPixmap(image);
    // Sized to the image's logical size: an 80 × 80 pixmap with device pixel ratio 2 gives a 40 ×
    // 40 view.
    view->resize(image.deviceIndependentSize().toSize());
    return view;
}

void attach(QWidget* hud, QWidget* parent) {
    // Qt hides a widget whose parent changes, so the overlay is reparented only when it moves to
    // another parent.
    if (hud->parentWidget() != parent)
        hud->setParent(parent);
}

} // namespace

VLProgressHUD::VLProgressHUD(QWidget* parent) : ProgressOverlay(parent) {
    setObjectName("VLProgressHUD");
}

namespace {

// Held weakly: a window that is torn down (each test has its own) takes the overlay with it.
QPointer<VLProgressHUD>& sharedPointer() {
    static QPointer<VLProgressHUD> shared;
    return shared;
}

} // namespace

VLProgressHUD* VLProgressHUD::sharedHUD() {
    QPointer<VLProgressHUD>& shared = sharedPointer();
    if (!shared) {
        shared = new VLProgressHUD(keyWindowLayer());
        // The key window may be missing, leaving the overlay without a parent; only a parented
        // overlay is stretched over its parent.
        if (QWidget* parent = shared->parentWidget())
            shared->setGeometry(parent->rect());
    }
    return shared;
}

QWidget* VLProgressHUD::keyWindowLayer() {
    Window* window = Application::sharedApplication().keyWindow();
    return window ? window->overlayLayer() : nullptr;
}

void VLProgressHUD::showLoadingText(const QString& text) {
    showStatus(Loading, text, nullptr);
}

void VLProgressHUD::showSuccessText(const QString& text) {
    showStatus(Success, text, nullptr);
}

void VLProgressHUD::showFailureText(const QString& text) {
    showStatus(Failure, text, nullptr);
}

void VLProgressHUD::showText(const QString& text) {
    showText(text, nullptr, false);
}

void VLProgressHUD::hide() {
    // An overlay never made has nothing to hide: the home tab hides it at every start's replies.
    if (VLProgressHUD* hud = sharedPointer())
        hud->ProgressOverlay::hide(true);
}

void VLProgressHUD::showLoadingText(const QString& text, QWidget* view) {
    showStatus(Loading, text, view);
}

void VLProgressHUD::showSuccessText(const QString& text, QWidget* view) {
    showStatus(Success, text, view);
}

void VLProgressHUD::showFailureText(const QString& text, QWidget* view) {
    showStatus(Failure, text, view);
}

void VLProgressHUD::showText(const QString& text, QWidget* view) {
    showText(text, view, true);
}

void VLProgressHUD::showStatus(int status, const QString& text, QWidget* view) {
    VLProgressHUD* hud = sharedHUD();
    hud->setLabelText(text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setLabelFont(hudFont());
    // Status forms keep at least a 100 × 100 box; showText clears this limit so a text toast is
    // not left that large.
    hud->setMinSize(QSize(100, 100));
    QWidget* parent = view ? view : keyWindowLayer();
    attach(hud, parent);
    hud->setGeometry(parent->rect());
    if (status == Loading) {
        hud->setMode(Mode::Indeterminate);
    } else {
        hud->setCustomView(imageView(status == Failure ? "hud_error" : "hud_success"));
        hud->setMode(Mode::CustomView);
    }
    // Shown once it stands in its place, so that a pending timed hide is cancelled before the next.
    hud->show(true);
    // Loading has no timed hide and stays up until hide is called.
    if (status == Failure)
        hud->ProgressOverlay::hide(true, kFailureHideMs);
    else if (status == Success)
        hud->ProgressOverlay::hide(true, kSuccessHideMs);
}

void VLProgressHUD::showText(const QString& text, QWidget* view, bool keepFrame) {
    VLProgressHUD* hud = sharedHUD();
    hud->setBoxHeightForNextLayout(40);
    hud->setLabelText(text);
    hud->setMinSize(QSize());
    hud->setMode(Mode::Text);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->setLabelFont(hudFont());
    QWidget* parent = view ? view : keyWindowLayer();
    attach(hud, parent);
    // The windowed form always fills the key window layer; the view form keeps whatever frame the
    // overlay already had.
    if (!keepFrame)
        hud->setGeometry(parent->rect());
    hud->show(true);
    hud->ProgressOverlay::hide(true, kTextHideMs);
}
