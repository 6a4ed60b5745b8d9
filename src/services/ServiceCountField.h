#pragma once

#include <QLineEdit>

// The quantity field of the service steppers. It takes what a phone's number pad can type, under
// one rule: no quantity starts with "0" and none runs past three digits. Editing is reported as a
// pair: begin with the text shown before (the field then empties for the new number) and end with
// the text typed, which may be empty.
class ServiceCountField : public QLineEdit {
    Q_OBJECT
public:
    explicit ServiceCountField(QWidget* parent = nullptr);

    // Whether a change that puts `replacement` at `location` (deleting when empty) is let through.
    static bool acceptsChange(int location, const QString& replacement);

signals:
    void beginInput(const QString& content);
    void endInput(const QString& content);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool m_editing = false;
};
