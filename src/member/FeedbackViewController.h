#pragma once

#include "app/BackViewController.h"

class QLabel;
class QPlainTextEdit;
class QFrame;

// "用户反馈": a free-text message to the operator, with a counter of the characters left out of
// 200. The counter only informs: longer texts are sent as they are.
class FeedbackViewController : public BackViewController {
    Q_OBJECT
public:
    static constexpr int kWorkNumber = 200;

    explicit FeedbackViewController(QWidget* parent = nullptr);

    QLabel* placeholderLabel() const { return m_placeholderLabel; }
    QPlainTextEdit* feedbackTextView() const { return m_feedbackTextView; }
    QLabel* workNumberLabel() const { return m_workNumberLabel; }

    void confirmFeedbackClick();

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void initUI();
    void textViewDidChange();
    void viewTapGesture();

    QLabel* m_placeholderLabel = nullptr;
    QPlainTextEdit* m_feedbackTextView = nullptr;
    QLabel* m_workNumberLabel = nullptr;
    QFrame* m_lineView = nullptr;
    bool m_sending = false;
};
