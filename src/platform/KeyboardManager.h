#pragma once

#include <QObject>

// Ends editing when the customer clicks anywhere outside the text field being edited, as a phone
// does when the keyboard is dismissed, so screens that act on the end of editing (a line edit's
// editingFinished) get it. A desktop has no on-screen keyboard to move fields clear of, so the
// toolbar settings are kept for the screens that set them and change nothing.
class KeyboardManager : public QObject {
    Q_OBJECT
public:
    static KeyboardManager& sharedManager();

    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    bool shouldResignOnTouchOutside() const { return m_resignOnTouchOutside; }
    void setShouldResignOnTouchOutside(bool resign);
    bool shouldToolbarUsesTextFieldTintColor() const { return m_toolbarUsesTint; }
    void setShouldToolbarUsesTextFieldTintColor(bool uses) { m_toolbarUsesTint = uses; }
    bool enableAutoToolbar() const { return m_autoToolbar; }
    void setEnableAutoToolbar(bool enable) { m_autoToolbar = enable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardManager() = default;
    void updateFilter();

    bool m_enable = false;
    bool m_resignOnTouchOutside = false;
    bool m_toolbarUsesTint = false;
    bool m_autoToolbar = true;
    bool m_filtering = false;
};
