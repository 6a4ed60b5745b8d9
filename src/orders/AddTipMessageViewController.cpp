#include "orders/AddTipMessageViewController.h"

#include "platform/NavigationController.h"
#include "ui/TextCut.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

constexpr int kTextViewHeight = 120;
constexpr int kCounterY = 96;
constexpr int kCounterHeight = 12;
// Where the hint stands in the field, and so where the text starts.
constexpr int kHintLeft = 14;
constexpr int kHintTop = 12;

QLabel* counterLabel(const QString& text, QWidget* parent, Qt::Alignment alignment, const char* colour) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(colour));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

AddTipMessageViewController::AddTipMessageViewController(QWidget* parent) : BackViewController(parent) {}

void AddTipMessageViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(QStringLiteral("添加备注"));
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle(QStringLiteral("确定"), [this] { comfirm(); }));

    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setPalette(background);

    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setFrameShape(QFrame::NoFrame);
    // The counter sits inside the field's lower edge; text stops above it. The text starts where
    // the hint stands: the padding and the document's own margin together make the hint's offset.
    const int margin = int(m_textView->document()->documentMargin());
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; font-size: 14px;"
                                             " padding: %1px %2px %3px %2px; }")
                                  .arg(kHintTop - margin)
                                  .arg(kHintLeft - margin)
                                  .arg(kTextViewHeight - kCounterY));
    // The field waits for the customer's tap: taking the focus whenever the window does would
    // hide the hint before anyone could read it.
    m_textView->setFocusPolicy(Qt::ClickFocus);
    m_textView->installEventFilter(this);
    connect(m_textView, &QPlainTextEdit::textChanged, this, &AddTipMessageViewController::inputChanged);

    m_tipLabel = new QLabel(QStringLiteral("请输入您的备注信息"), m_textView);
    m_tipLabel->setObjectName(QStringLiteral("tipLabel"));
    m_tipLabel->setTextFormat(Qt::PlainText);
    m_tipLabel->setStyleSheet(QStringLiteral("color: #c7c7cd; font-size: 14px; background: transparent;"));
    m_tipLabel->setGeometry(kHintLeft, kHintTop, 130, 14);
    m_tipLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tipLabel->hide();

    m_leftLabel = counterLabel(QStringLiteral("还可输入"), m_textView, Qt::AlignLeft, "#b5b8be");
    m_wordCountLabel = counterLabel(QString::number(kMaxLength), m_textView, Qt::AlignHCenter, "#1a9ef2");
    m_wordCountLabel->setObjectName(QStringLiteral("wordCountLabel"));
    m_unitLabel = counterLabel(QStringLiteral("个字"), m_textView, Qt::AlignRight, "#b5b8be");
    layoutCounter();
}

void AddTipMessageViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    if (m_contentShown)
        return;
    m_contentShown = true;
    if (!content.isEmpty()) {
        m_textView->setPlainText(content);
        m_textView->moveCursor(QTextCursor::End);
    } else if (!m_editingBegan) {
        m_tipLabel->show();
    }
    showCount(m_textView->toPlainText().size());
}

void AddTipMessageViewController::resizeEvent(QResizeEvent* event) {
    BackViewController::resizeEvent(event);
    if (m_textView) {
        m_textView->setGeometry(0, 0, width(), kTextViewHeight);
        layoutCounter();
    }
}

void AddTipMessageViewController::layoutCounter() {
    const int screenWidth = width();
    m_leftLabel->setGeometry(screenWidth - 122, kCounterY, 48, kCounterHeight);
    m_wordCountLabel->setGeometry(screenWidth - 74, kCounterY, 36, kCounterHeight);
    m_unitLabel->setGeometry(screenWidth - 38, kCounterY, 24, kCounterHeight);
}

bool AddTipMessageViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_textView && event->type() == QEvent::FocusIn)
        textViewDidBeginEditing();
    return BackViewController::eventFilter(watched, event);
}

void AddTipMessageViewController::mousePressEvent(QMouseEvent* event) {
    BackViewController::mousePressEvent(event);
    // A press the field leaves unhandled (its edge, the counter) reaches the page too: it is
    // still a tap on the field, which keeps the focus it has just been given.
    if (!m_textView->geometry().contains(event->position().toPoint()))
        m_textView->clearFocus();
}

void AddTipMessageViewController::textViewDidBeginEditing() {
    // Once the customer has started, the hint stays away even if the field is emptied again.
    m_editingBegan = true;
    m_tipLabel->hide();
}

bool AddTipMessageViewController::hasMarkedText() const {
    const QTextLayout* layout = m_textView->textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void AddTipMessageViewController::inputChanged() {
    const QString text = m_textView->toPlainText();
    if (text.size() <= kMaxLength || hasMarkedText()) {
        showCount(text.size());
        return;
    }
    VLProgressHUD::showFailureText(QStringLiteral("超出字数范围"));
    // Removing only the tail keeps the customer's undo history; the change comes back here and
    // sets the counter.
    QTextCursor tail(m_textView->document());
    tail.setPosition(int(TextCut::cutToLength(text, kMaxLength).size()));
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    m_textView->moveCursor(QTextCursor::End);
}

void AddTipMessageViewController::showCount(qsizetype length) {
    m_wordCountLabel->setText(QString::number(qMax<qsizetype>(0, kMaxLength - length)));
}

void AddTipMessageViewController::comfirm() {
    // A second tap during the pop must not hand the remark back twice.
    if (m_confirmed)
        return;
    m_confirmed = true;
    const QString text = m_textView->toPlainText();
    if (block)
        block(text);
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void AddTipMessageViewController::backTo() {
    backToViewController();
}
