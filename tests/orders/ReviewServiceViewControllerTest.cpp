// The review of a completed service order: the phrases offered, the stars, the text and what
// reaches the server, and the close after an accepted review.
#include "orders/ReviewServiceViewController.h"

#include "OrderFixture.h"
#include "platform/Images.h"
#include "ui/LoadingStatusView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace order_test;

// The two endpoint paths the fake server answers: the phrase list is fetched when the page opens,
// and the review is posted on confirm.
const std::string kPhrases = "/order/queryAppraise.json";
const std::string kReview = "/order/appraiseOrder.json";

// Builds a phrase reply with ids 1 to count, in the order of texts. For example, phraseList(2)
// gives {1, 准时上门} and {2, 服务专业}. A count above five would read past texts.
QJsonObject phraseList(int count) {
    const QStringList texts{"准时上门", "服务专业", "态度很好", "干净整洁", "价格公道"};
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QJsonObject{{"id", i + 1}, {"dictionaryValue", texts.at(i)}});
    return {{"list", list}};
}

// Renders the button's icon and the named image at the same size and compares the two QImages
// pixel by pixel. This tells whether the button shows that image.
bool shows(QPushButton* button, const char* image, QSize size) {
    return button->icon().pixmap(size).toImage() == imageNamed(QString::fromLatin1(image), size).toImage();
}

// The fixture opens the page on the shared navigation stack and counts how often the review
// completion runs.
class ReviewPage : public OrderScreen {
protected:
    // Both endpoints are answered with the success code before the page opens, so its first phrase
    // request already succeeds. A failed ASSERT here ends only this helper, not the calling test.
    void open(int phrases = 4) {
        server.setEnvelope(kPhrases, "000000", phraseList(phrases));
        server.setEnvelope(kReview, "000000");
        openPage();
        ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    }
    // The page gets order 41 before it is pushed, and that id is what each posted review carries.
    void openPage() {
        page = new ReviewServiceViewController;
        page->setOrderId(41);
        page->setReviewCompletion([this] { ++completions; });
        push(page);
    }
    // Gives the text view focus first, as a user would, then inserts the text. The settle lets
    // queued events run before the counter or placeholder is read.
    void type(const QString& text) {
        page->reviewTextView->setFocus();
        page->reviewTextView->insertPlainText(text);
        ui_test::settle();
    }
    // Places count from 1, while textButtons is indexed from 0.
    void tapPhrase(int place) { ui_test::click(page->textButtons[place - 1]); }

    // QPointer becomes null if the page is deleted after it is popped, so the test never reads a
    // freed page.
    QPointer<ReviewServiceViewController> page;
    int completions = 0;
};

// phrases is how many phrases the server sends; shownPlaces is how many of the four places should
// appear.
struct PlacesCase {
    int phrases;
    int shownPlaces;
};

class ReviewPlaces : public ReviewPage, public testing::WithParamInterface<PlacesCase> {};

// Only places with a phrase are offered, so no mark on screen is left out of the review.
TEST_P(ReviewPlaces, OfferOnlyThePhrasesThatArrived) {
    const PlacesCase c = GetParam();
    open(c.phrases);
    EXPECT_EQ(page->title(), "评价");
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->title, "确定");
    const QStringList texts{"准时上门", "服务专业", "态度很好", "干净整洁"};
    for (int place = 1; place <= 4; ++place) {
        const bool shown = place <= c.shownPlaces;
        EXPECT_EQ(page->textButtons[place - 1]->isVisible(), shown) << place;
        if (shown)
            EXPECT_EQ(page->textLabels[place - 1]->text(), texts.at(place - 1));
    }
    // A place without a phrase, tapped through its handler rather than a visible click, must keep
    // its normal mark.
    for (int place = c.shownPlaces + 1; place <= 4; ++place) {
        page->textButtonClick(place);
        EXPECT_TRUE(
            shows(page->textButtons[place - 1], "score_xk_normal", ReviewServiceViewController::kMarkSize));
    }
    // No id is collected, since every tap in the loop above went to an empty place.
    EXPECT_TRUE(page->fixedIds.isEmpty());
}

// Five phrases still show four places, because the fifth has nowhere to go.
INSTANTIATE_TEST_SUITE_P(PhraseCounts, ReviewPlaces,
                         testing::Values(PlacesCase{0, 0}, PlacesCase{2, 2}, PlacesCase{4, 4},
                                         PlacesCase{5, 4}));

// The first reply carries a failing code and shows the network error view. The again button sends
// the phrase request a second time.
TEST_F(ReviewPage, AFailedPhraseLoadOffersARetry) {
    server.setEnvelope(kPhrases, "000001");
    openPage();
    auto* error = page->loadingStatusView->findChild<QWidget*>("networkErrorView");
    ASSERT_TRUE(ui_test::waitFor([&] { return error && error->isVisible(); }));

    server.setEnvelope(kPhrases, "000000", phraseList(3));
    ui_test::click(page->loadingStatusView->findChild<QPushButton*>("againButton"));
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->loadingStatusView->isVisible(); }));
    // One request failed and one was the retry.
    EXPECT_EQ(server.requestsTo(kPhrases).size(), 2u);
    EXPECT_EQ(page->fixedReviewTextList->size(), 3);
    EXPECT_TRUE(page->textButtons[2]->isVisible());
    EXPECT_FALSE(page->textButtons[3]->isVisible());
}

// A phrase and a star are chosen but no text is typed: the page shows a prompt, sends nothing and
// stays on top.
TEST_F(ReviewPage, WithoutATextNothingIsSent) {
    open();
    tapPhrase(2);
    ui_test::click(page->starButtons[0]);
    page->confirmReviewClick();
    EXPECT_TRUE(waitForHud("请输入评价内容"));
    ui_test::settle();
    EXPECT_TRUE(server.requestsTo(kReview).empty());
    EXPECT_EQ(nav->topViewController(), page.data());
}

// No star is tapped here, yet rank 5 is sent. The phrase ids go in tap order, 3 then 1, because
// phrase 2 was tapped twice and removed.
TEST_F(ReviewPage, SendsFiveStarsThePhrasesInTheOrderChosenAndTheWholeText) {
    open();
    tapPhrase(3);
    tapPhrase(1);
    tapPhrase(2);
    EXPECT_TRUE(shows(page->textButtons[1], "score_xk_selected", ReviewServiceViewController::kMarkSize));
    // A second tap takes the phrase back out.
    tapPhrase(2);
    EXPECT_TRUE(shows(page->textButtons[1], "score_xk_normal", ReviewServiceViewController::kMarkSize));
    EXPECT_TRUE(shows(page->textButtons[0], "score_xk_selected", ReviewServiceViewController::kMarkSize));

    // The counter goes below zero instead of cutting the text.
    const QString text = QString(200, QChar(u'好')) + QStringLiteral("!");
    // The text is 201 characters long and is sent whole. The counter reads 200 - 201 = -1.
    type(text);
    EXPECT_EQ(page->workNumberLabel->text(), "-1");

    page->confirmReviewClick();
    ASSERT_TRUE(waitForHud("评价成功"));
    EXPECT_EQ(lastBody(kReview),
              QJsonObject({{"orderId", 41}, {"rank", 5}, {"selfComment", text}, {"sysComment", "3,1"}}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return nav->topViewController() == root; }));
}

// Tapping the second star lights stars 1 and 2, and rank 2 is sent.
TEST_F(ReviewPage, ARefusedReviewLeavesThePageAsItWas) {
    open();
    ui_test::click(page->starButtons[1]);
    for (int star = 0; star < 5; ++star)
        EXPECT_TRUE(shows(page->starButtons[star], star < 2 ? "score_selected" : "score_normal",
                          ReviewServiceViewController::kStarSize))
            << star;
    type(QStringLiteral("师傅很准时"));
    // The text is five characters, so 200 - 5 = 195.
    EXPECT_EQ(page->workNumberLabel->text(), "195");

    // The empty entry stands for a transport failure, an HTTP 500. The other entry is a refusal
    // code inside a normal envelope.
    for (const char* refusal : {"000001", ""}) {
        if (*refusal)
            server.setEnvelope(kReview, refusal);
        else
            server.setReply(kReview, {500, "text/plain", "down"});
        page->confirmReviewClick();
        ASSERT_TRUE(waitForHud("评价失败"));
        VLProgressHUD::hide();
        EXPECT_EQ(completions, 0);
        EXPECT_EQ(nav->topViewController(), page.data());
        EXPECT_EQ(page->reviewTextView->toPlainText(), "师傅很准时");
        EXPECT_EQ(page->starCount, 2);
    }

    server.setEnvelope(kReview, "000000");
    page->confirmReviewClick();
    ASSERT_TRUE(waitForHud("评价成功"));
    EXPECT_EQ(lastBody(kReview),
              QJsonObject({{"orderId", 41}, {"rank", 2}, {"selfComment", "师傅很准时"}, {"sysComment", ""}}));
    // Two refused attempts plus the accepted one make three requests.
    EXPECT_EQ(server.requestsTo(kReview).size(), 3u);
    EXPECT_EQ(completions, 1);
}

TEST_F(ReviewPage, ThePlaceholderGivesWayWhileEditingAndReturnsOnlyOverAnEmptyText) {
    open();
    EXPECT_TRUE(page->placeholderLabel->isVisible());
    page->reviewTextView->setFocus();
    ASSERT_TRUE(ui_test::waitFor([&] { return !page->placeholderLabel->isVisible(); }));
    // A tap on the page ends editing.
    ui_test::click(page, QPoint(200, 450));
    EXPECT_FALSE(page->reviewTextView->hasFocus());
    EXPECT_TRUE(page->placeholderLabel->isVisible());

    type(QStringLiteral("好"));
    EXPECT_FALSE(page->placeholderLabel->isVisible());
    ui_test::click(page, QPoint(200, 450));
    EXPECT_FALSE(page->placeholderLabel->isVisible());
}

} // namespace
