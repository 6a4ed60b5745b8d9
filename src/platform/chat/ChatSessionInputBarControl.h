#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The bar under the messages: a text field that sends on Return, an emoji button and the button
// that opens the extra board.
class ChatSessionInputBarControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 50;

    explicit ChatSessionInputBarControl(QWidget* parent = nullptr);

    // The kit's look codes; this bar has one look for all of them.
    void setInputBarType(int type, int style);
    int inputBarType() const { return m_type; }
    int inputBarStyle() const { return m_style; }

    QPlainTextEdit* inputTextView() const { return m_inputTextView; }
    QPushButton* emojiButton() const { return m_emojiButton; }
    QPushButton* additionalButton() const { return m_additionalButton; }
    // The text field keeps a width set from outside; 0 lets the bar size it.
    void setInputTextViewWidth(int width);

signals:
    // Return was pressed over text that is not blank; the field is empty again.
    void sendText(const QString& text);
    void additionalButtonClicked();
    void inputTextChanged(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutParts();

    int m_type = 0;
    int m_style = 0;
    int m_textWidth = 0;
    QPlainTextEdit* m_inputTextView;
    QPushButton* m_emojiButton;
    QPushButton* m_additionalButton;
};
