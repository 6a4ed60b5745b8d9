#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "models/VLFixedReview.h"

#include <QList>
#include <array>
#include <functional>

class LoadingStatusView;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// "评价": the customer's review of a completed service order: one to five stars, any of the
// first four phrases the server offers, and a text, which is required. An accepted review is
// reported through the completion and closes the page.
class ReviewServiceViewController final : public BackViewController {
    Q_OBJECT
public:
    static constexpr int kWorkNumber = 200;
    static constexpr int kPlaces = 4;
    static constexpr QSize kStarSize{30, 30};
    static constexpr QSize kMarkSize{16, 16};

    explicit ReviewServiceViewController(QWidget* parent = nullptr);

    // Set before the push.
    qint64 orderId = 0;
    void setOrderId(qint64 id) { orderId = id; }
    std::function<void()> reviewCompletion;
    void setReviewCompletion(std::function<void()> block) { reviewCompletion = std::move(block); }

    qint64 starCount = 5;
    // In the server's order; only the first four are offered.
    RecordList<VLFixedReview> fixedReviewTextList = makeRecordList<VLFixedReview>();
    // In the order the customer chose them.
    QList<qint64> fixedIds;
    LoadingStatusView* loadingStatusView = nullptr;

    std::array<QPushButton*, 5> starButtons{};
    std::array<QPushButton*, kPlaces> textButtons{};
    std::array<QLabel*, kPlaces> textLabels{};
    QPlainTextEdit* reviewTextView = nullptr;
    QLabel* placeholderLabel = nullptr;
    QLabel* workNumberLabel = nullptr;

    // star: 1 to 5; place: 1 to 4.
    void starButtonClick(int star);
    void textButtonClick(int place);
    void confirmReviewClick();

    // The chosen phrases as the server takes them: ids joined by ",", empty when none.
    QString fixedIdString() const;

protected:
    void viewDidLoad() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initUI();
    void loadFixedReviews();
    void fixedReviewsArrived(const RecordList<VLFixedReview>& phrases);
    void keyboardWillShow();
    void keyboardWillHide();
    void textViewDidChange();
    void sendReview(const QString& text);

    bool m_loading = false;
    bool m_sending = false;
};
