/*
 * Builds the review page, loads the server's fixed phrases into up to four toggle buttons, and
 * sends the stars, the chosen phrase ids and the text. viewDidLoad resets the state, builds the
 * widgets in initUI, then starts loadFixedReviews behind the loading view; the view's retry runs
 * the same load again. Star and phrase taps update starCount and fixedIds, which
 * confirmReviewClick reads when it sends. Focus changes on the text box, seen through the event
 * filter, show and hide the placeholder, and each edit refreshes the remaining-character count.
 * m_loading and m_sending stop a second request from starting while one is out.
 */
#include "orders/ReviewServiceViewController.h"

#include "api/NetworkManager.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/WidgetTag.h"
#include "platform/Window.h"
#include "ui/LoadingStatusView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

namespace {

constexpr int kStarViewTop = 10;
constexpr int kStarViewHeight = 60;
// Sections stack down the page with 10-point gaps. The stars run from 10 to 70, and the phrases
// start at 80 and are 92 high (two rows of 34 plus 24), so the text box starts at 182.
constexpr int kPhraseViewTop = kStarViewTop + kStarViewHeight + 10;
constexpr int kPhraseHeight = 34;
constexpr int kPhraseViewHeight = 2 * kPhraseHeight + 24;
constexpr int kTextViewTop = kPhraseViewTop + kPhraseViewHeight + 10;
constexpr int kTextBoxHeight = 170;

// These names are used only in object names. The star loop uses all five; the phrase loop stops at
// kPlaces, which is 4.
const char* const kPlaceNames[] = {"One", "Two", "Three", "Four", "Five"};

QWidget* whiteBox(const QString& name, QWidget* parent, const QRect& frame) {
    auto* box = new QWidget(parent);
    box->setObjectName(name);
    box->setGeometry(frame);
    fillBackground(box, Qt::white);
    return box;
}

QPushButton* iconButton(const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

} // namespace

ReviewServiceViewController::ReviewServiceViewController(QWidget* parent) : BackViewController(parent) {}

void ReviewServiceViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // The chosen ids and phrases are emptied before the widgets exist, so no mark or phrase from
    // an earlier load is kept.
    fixedIds.clear();
    fixedReviewTextList->clear();
    starCount = 5;
    setTitle(QStringLiteral("评价"));
    // The bar button and the retry callback can run after the page is deleted; through the
    // QPointer they then do nothing.
    QPointer<ReviewServiceViewController> self(this);
    navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle(QStringLiteral("确定"), [self] {
        if (self)
            self->confirmReviewClick();
    }));
    initUI();
    loadingStatusView = new LoadingStatusView(this);
    loadingStatusView->setTryAgainClick([self] {
        if (self)
            self->loadFixedReviews();
    });
    // The loading view covers the page until fixedReviewsArrived or a network error replaces it.
    loadingStatusView->showLoadingToView(this);
    loadFixedReviews();
}

void ReviewServiceViewController::initUI() {
    fillBackground(this, hexColor("#eff4f7"));

    QWidget* starView =
        whiteBox(QStringLiteral("starView"), this, QRect(0, kStarViewTop, Window::kWidth, kStarViewHeight));
    QLabel* starCaption = plainLabel(QString(), starView, QRect(14, 0, 80, kStarViewHeight), 15);
    starCaption->setText(QStringLiteral("服务评分"));
    // Stars sit at x 100, 144, 188, 232 and 276, each 36 square and at y (60 - 36) / 2 = 12. All
    // start selected, matching starCount 5.
    for (int i = 0; i < 5; ++i) {
        QPushButton* star =
            iconButton(QStringLiteral("star%1Button").arg(QLatin1String(kPlaceNames[i])), starView);
        star->setGeometry(100 + i * 44, (kStarViewHeight - 36) / 2, 36, 36);
        star->setIconSize(kStarSize);
        star->setIcon(iconNamed(QStringLiteral("score_selected"), kStarSize));
        // Capturing i gives each button its own 1-based star number.
        connect(star, &QPushButton::clicked, this, [this, i] { starButtonClick(i + 1); });
        starButtons[i] = star;
    }

    QWidget* phraseView = whiteBox(QStringLiteral("phraseView"), this,
                                   QRect(0, kPhraseViewTop, Window::kWidth, kPhraseViewHeight));
    // Two columns with a 14-point margin on each side and 10 between them. A 375-wide window would
    // give placeWidth (375 - 38) / 2 = 168, and place 3 (i = 2) would land at x 14, y 12 + 34 =
    // 46.
    const int placeWidth = (Window::kWidth - 28 - 10) / 2;
    for (int i = 0; i < kPlaces; ++i) {
        const QString place = QLatin1String(kPlaceNames[i]);
        QPushButton* button = iconButton(QStringLiteral("text%1Button").arg(place), phraseView);
        button->setGeometry(14 + (i % 2) * (placeWidth + 10), 12 + (i / 2) * kPhraseHeight, placeWidth,
                            kPhraseHeight - 4);
        button->setIconSize(kMarkSize);
        button->setIcon(iconNamed(QStringLiteral("score_xk_normal"), kMarkSize));
        // The icon sits at the left edge; the phrase follows it.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
        // The tag records the mark on the button: 0 for unmarked, 1 for marked. textButtonClick
        // flips it.
        WidgetTag::setTag(button, 0);
        QLabel* label = plainLabel(QStringLiteral("text%1Label").arg(place), button,
                                   QRect(24, 0, placeWidth - 24, kPhraseHeight - 4), 14);
        setLabelTextColor(label, hexColor("#747474"));
        // Clicks pass through the label to the button under it, so the whole row toggles the mark.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A place shows only once a phrase has arrived for it, so every mark shown is sent.
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, i] { textButtonClick(i + 1); });
        textButtons[i] = button;
        textLabels[i] = label;
    }

    QWidget* textBox =
        whiteBox(QStringLiteral("textBox"), this, QRect(0, kTextViewTop, Window::kWidth, kTextBoxHeight));
    reviewTextView = new QPlainTextEdit(textBox);
    reviewTextView->setObjectName(QStringLiteral("reviewTextView"));
    reviewTextView->setFrameShape(QFrame::NoFrame);
    reviewTextView->setGeometry(10, 10, Window::kWidth - 20, kTextBoxHeight - 40);
    reviewTextView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; font-size: 14px; }"));
    // The filter watches the editor's focus changes, and eventFilter turns them into the keyboard
    // show and hide steps.
    reviewTextView->installEventFilter(this);
    connect(reviewTextView, &QPlainTextEdit::textChanged, this,
            &ReviewServiceViewController::textViewDidChange);

    // The placeholder is a child of the editor, laid over its text. Being transparent to the
    // mouse, it lets clicks reach the editor.
    placeholderLabel = plainLabel(QStringLiteral("placeholderLabel"), reviewTextView,
                                  QRect(6, 6, Window::kWidth - 40, 16), 14);
    placeholderLabel->setText(QStringLiteral("请写下您对本次服务的评价"));
    setLabelTextColor(placeholderLabel, hexColor("#b5b8be"));
    placeholderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    workNumberLabel = plainLabel(QStringLiteral("workNumberLabel"), textBox,
                                 QRect(Window::kWidth - 94, kTextBoxHeight - 26, 80, 16), 13);
    workNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The count starts at the full allowance of 200; textViewDidChange lowers it as text is typed.
    workNumberLabel->setText(QString::number(kWorkNumber));
    setLabelTextColor(workNumberLabel, hexColor("#999999"));
}

void ReviewServiceViewController::loadFixedReviews() {
    // A retry tap while a load is still out is dropped.
    if (m_loading)
        return;
    m_loading = true;
    QPointer<ReviewServiceViewController> self(this);
    NetworkManager::sharedInstance().fixedReviewWithSuccess(
        [self](const QJsonObject& reply, const RecordList<VLFixedReview>& phrases) {
            if (!self)
                return;
            // The flag clears before the result is handled, so a retry from the error view can
            // start a fresh request.
            self->m_loading = false;
            if (NetworkManager::succeeded(reply))
                self->fixedReviewsArrived(phrases);
            else
                self->loadingStatusView->showNetworkError();
        },
        [self](const HttpError&) {
            if (!self)
                return;
            self->m_loading = false;
            self->loadingStatusView->showNetworkError();
        });
}

void ReviewServiceViewController::fixedReviewsArrived(const RecordList<VLFixedReview>& phrases) {
    // The list is replaced whole. Phrases past the fourth are kept but never shown.
    fixedReviewTextList = phrases;
    loadingStatusView->showSuccess();
    for (int i = 0; i < kPlaces; ++i) {
        // With two phrases, places 1 and 2 show their text, while places 3 and 4 get empty labels
        // and stay hidden.
        const bool loaded = i < fixedReviewTextList->size();
        textLabels[i]->setText(loaded ? fixedReviewTextList->at(i)->text : QString());
        textButtons[i]->setVisible(loaded);
    }
}

void ReviewServiceViewController::starButtonClick(int star) {
    // Stars up to the tapped one turn selected. Tapping the third makes starCount 3, selects stars
    // 1 to 3 and sets 4 and 5 back to normal.
    starCount = star;
    for (int i = 0; i < 5; ++i)
        starButtons[i]->setIcon(iconNamed(
            i < star ? QStringLiteral("score_selected") : QStringLiteral("score_normal"), kStarSize));
}

void ReviewServiceViewController::textButtonClick(int place) {
    // A place without a phrase is hidden; a mark there would be a choice that is never sent.
    if (place < 1 || place > kPlaces || place > fixedReviewTextList->size())
        return;
    // The toggle is by id: a new id goes to the end, and a chosen one is removed wherever it sits,
    // so the list keeps the order of choice.
    const qint64 id = fixedReviewTextList->at(place - 1)->fixedId;
    if (fixedIds.contains(id))
        fixedIds.removeOne(id);
    else
        fixedIds.append(id);

    QPushButton* button = textButtons[place - 1];
    // The icon follows the tag, which this method flips in the same call that toggles the id, so
    // the icon and the list change together.
    switch (WidgetTag::tag(button)) {
    case 0:
        WidgetTag::setTag(button, 1);
        button->setIcon(iconNamed(QStringLiteral("score_xk_selected"), kMarkSize));
        break;
    case 1:
        WidgetTag::setTag(button, 0);
        button->setIcon(iconNamed(QStringLiteral("score_xk_normal"), kMarkSize));
        break;
    default:
        break;
    }
}

// Ids 12 and 7, chosen in that order, give "12,7". With none chosen, joining the empty list gives
// an empty string.
QString ReviewServiceViewController::fixedIdString() const {
    QStringList ids;
    for (qint64 id : fixedIds)
        ids << QString::number(id);
    return ids.join(QLatin1Char(','));
}

bool ReviewServiceViewController::eventFilter(QObject* watched, QEvent* event) {
    // Editing the text is what brings a phone's keyboard up and down.
    if (watched == reviewTextView) {
        // Only the editor's own focus events count; those of other watched objects pass straight
        // through.
        if (event->type() == QEvent::FocusIn)
            keyboardWillShow();
        else if (event->type() == QEvent::FocusOut)
            keyboardWillHide();
    }
    // The event goes on to the base filter either way, so the editor still gets its focus change.
    return BackViewController::eventFilter(watched, event);
}

void ReviewServiceViewController::mousePressEvent(QMouseEvent* event) {
    BackViewController::mousePressEvent(event);
    // A press that reaches the page itself takes focus from the editor. The filter then sees
    // FocusOut and runs keyboardWillHide.
    reviewTextView->clearFocus();
}

void ReviewServiceViewController::keyboardWillShow() {
    if (reviewTextView->hasFocus())
        placeholderLabel->hide();
}

void ReviewServiceViewController::keyboardWillHide() {
    reviewTextView->clearFocus();
    // The placeholder comes back only when the box is empty; any typed text keeps it hidden.
    placeholderLabel->setVisible(reviewTextView->toPlainText().isEmpty());
}

void ReviewServiceViewController::textViewDidChange() {
    // UTF-16 units, as the server counts; the text is sent whole, so the count may go below zero.
    workNumberLabel->setText(QString::number(kWorkNumber - reviewTextView->toPlainText().size()));
}

void ReviewServiceViewController::confirmReviewClick() {
    const QString ids = fixedIdString();
    const QString text = reviewTextView->toPlainText();
    // The text is required even when stars and phrases are chosen. The check comes before the
    // sending flag is set, so an empty attempt never blocks a later send.
    if (text.isEmpty()) {
        VLProgressHUD::showText(QStringLiteral("请输入评价内容"));
        return;
    }
    // A second confirm while the first request is out is ignored.
    if (m_sending)
        return;
    m_sending = true;
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    // The order was reviewed even when the page was closed before the answer came, so the
    // opener still hears of it.
    QPointer<ReviewServiceViewController> self(this);
    // The completion is copied into the reply handler so it can still run after the page is gone.
    const std::function<void()> completion = reviewCompletion;
    // The failure text shows in every case, but m_sending is cleared only while the page exists,
    // which lets the customer confirm again.
    const auto failed = [self] {
        VLProgressHUD::showFailureText(QStringLiteral("评价失败"));
        if (self)
            self->m_sending = false;
    };
    NetworkManager::sharedInstance().reviewOrderWithOrderId(
        orderId, starCount, text, ids,
        [self, completion, failed](const QJsonObject& reply) {
            if (!NetworkManager::succeeded(reply)) {
                failed();
                return;
            }
            // The completion runs before the page is popped, and it runs even when the page is
            // already gone.
            if (completion)
                completion();
            VLProgressHUD::showSuccessText(QStringLiteral("评价成功"));
            if (!self)
                return;
            // The page pops itself only when it sits in a navigation stack.
            if (NavigationController* navigation = self->navigationController())
                navigation->popViewControllerAnimated(true);
        },
        [failed](const HttpError&) { failed(); });
}
