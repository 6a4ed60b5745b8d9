/*
 * The feedback page: a white box holding a plain text editor with a hint laid over it, a separator
 * and a count of characters left, plus a "确定" button that sends the text through NetworkManager
 * behind a progress HUD. m_sending is set when a request starts and cleared on every reply path,
 * so only one request is in flight at a time. The callbacks hold a QPointer, so a page closed
 * before the reply arrives is not touched. A successful send pops the page off its navigation
 * stack.
 */
#include "member/FeedbackViewController.h"

#include "api/NetworkManager.h"
#include "platform/NavigationController.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

FeedbackViewController::FeedbackViewController(QWidget* parent) : BackViewController(parent) {}

void FeedbackViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    initUI();
    // The page opens ready for typing, as a phone brings its keyboard up at once; the hint stays
    // until the customer types, so the page never opens as an empty box.
    m_feedbackTextView->setFocus();
}

void FeedbackViewController::initUI() {
    setTitle("用户反馈");
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("确定", [this] { confirmFeedbackClick(); }));

    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString("#eff4f7", 1.0));
    setPalette(background);

    auto* box = new QWidget(this);
    box->setAutoFillBackground(true);
    QPalette white = box->palette();
    white.setColor(QPalette::Window, Qt::white);
    box->setPalette(white);

    m_feedbackTextView = new QPlainTextEdit(box);
    m_feedbackTextView->setObjectName("feedbackTextView");
    m_feedbackTextView->setFrameShape(QFrame::NoFrame);
    m_feedbackTextView->setFixedHeight(160);
    connect(m_feedbackTextView, &QPlainTextEdit::textChanged, this,
            &FeedbackViewController::textViewDidChange);

    // The hint is a child of the editor, so it sits inside the text area at (6, 6). It ignores the
    // mouse, so clicks on it reach the editor beneath.
    m_placeholderLabel = new QLabel("请输入您的宝贵意见或建议", m_feedbackTextView);
    m_placeholderLabel->setObjectName("placeholderLabel");
    m_placeholderLabel->setTextFormat(Qt::PlainText);
    m_placeholderLabel->setStyleSheet("color: #b5b8be; font-size: 15px;");
    m_placeholderLabel->move(6, 6);
    m_placeholderLabel->adjustSize();
    m_placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_lineView = new QFrame(box);
    m_lineView->setObjectName("lineView");
    m_lineView->setFixedHeight(1);
    m_lineView->setStyleSheet("background: #e5e5e5;");

    // The counter starts at kWorkNumber (200) because the editor starts empty; textViewDidChange
    // keeps it in step after that.
    m_workNumberLabel = new QLabel(QString::number(kWorkNumber), box);
    m_workNumberLabel->setObjectName("workNumberLabel");
    m_workNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_workNumberLabel->setStyleSheet("color: #999999; font-size: 13px;");

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 6);
    boxLayout->addWidget(m_feedbackTextView);
    boxLayout->addWidget(m_lineView);
    boxLayout->addWidget(m_workNumberLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addWidget(box);
    layout->addStretch();
}

void FeedbackViewController::mousePressEvent(QMouseEvent* event) {
    BackViewController::mousePressEvent(event);
    viewTapGesture();
}

void FeedbackViewController::textViewDidChange() {
    const QString text = m_feedbackTextView->toPlainText();
    m_placeholderLabel->setVisible(text.isEmpty());
    // Counts UTF-16 code units, as the server's limit does.
    const qsizetype left = kWorkNumber - text.length();
    m_workNumberLabel->setText(QString::number(left));
}

void FeedbackViewController::viewTapGesture() {
    m_feedbackTextView->clearFocus();
    // The same rule as in textViewDidChange: after focus leaves, the hint shows only when the
    // editor is empty.
    m_placeholderLabel->setVisible(m_feedbackTextView->toPlainText().isEmpty());
}

void FeedbackViewController::confirmFeedbackClick() {
    m_feedbackTextView->clearFocus();
    const QString content = m_feedbackTextView->toPlainText();
    // Empty text sends nothing and brings the hint back. Whitespace-only text is not empty, so it
    // is sent.
    if (content.isEmpty()) {
        m_placeholderLabel->show();
        return;
    }
    m_placeholderLabel->hide();
    // While a request is pending, further taps stop here. Each callback resets the flag, so the
    // customer can try again after any failure.
    if (m_sending)
        return;
    m_sending = true;
    VLProgressHUD::showLoadingText("加载中...");
    QPointer<FeedbackViewController> weakSelf(this);
    NetworkManager::sharedInstance().feedbackWithContent(
        content,
        [weakSelf](const QJsonObject& reply) {
            // Only a "code" equal to the string "000000" counts as success; any other value, a
            // number or a missing key fails.
            if (reply.value("code").toString() != "000000") {
                VLProgressHUD::showFailureText("操作失败，请重试");
                if (weakSelf)
                    weakSelf->m_sending = false;
                return;
            }
            // The HUD is shown even when the page is gone; only the steps that touch the page are
            // guarded by weakSelf.
            VLProgressHUD::showSuccessText("反馈成功");
            if (!weakSelf)
                return;
            weakSelf->m_sending = false;
            // The page pops itself only if it is still on a navigation stack.
            if (NavigationController* navigation = weakSelf->navigationController())
                navigation->popViewControllerAnimated(true);
        },
        [weakSelf](const HttpError&) {
            VLProgressHUD::showFailureText("网络错误，请重试");
            if (weakSelf)
                weakSelf->m_sending = false;
        });
}
