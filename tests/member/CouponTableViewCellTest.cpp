/*
 * Checks the coupon cell's texts and colour styles by binding coupons built from JSON and reading
 * its child labels by object name. coupon() fixes the date range on every entry so the date label
 * is always the same. The parameterised cases cover the discount wording and the shop-type
 * wording. A separate test steps through the three style methods on one bound cell, checking
 * colours and the ticket picture.
 */
#include "member/CouponTableViewCell.h"

#include "models/VLCoupon.h"
#include "platform/Images.h"

#include <QJsonObject>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

QString text(QWidget* cell, const char* name) {
    auto* label = cell->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

QColor textColor(QWidget* cell, const char* name) {
    return cell->findChild<QLabel*>(name)->palette().color(QPalette::WindowText);
}

std::shared_ptr<VLCoupon> coupon(QJsonObject entry) {
    // These dates overwrite any the case gives, and the cell joins them with 至.
    entry.insert("startTime", "2026-12-01");
    entry.insert("endTime", "2027-01-31");
    return RecordMapper::modelWithJSON<VLCoupon>(entry);
}

struct TextsCase {
    const char* name;
    QJsonObject entry;
    QString condition;
    QString applicableOrder;
};

class CouponTexts : public testing::TestWithParam<TextsCase> {};

TEST_P(CouponTexts, ConditionAndApplicableOrdersFollowTheCoupon) {
    CouponTableViewCell cell;
    cell.bindDataWithCoupon(*coupon(GetParam().entry));
    EXPECT_EQ(text(&cell, "conditionLabel"), GetParam().condition);
    EXPECT_EQ(text(&cell, "ApplicableOrderLabel"), GetParam().applicableOrder);
    // The amount label shows the amount as sent, whether it arrives as a number or as a string.
    EXPECT_EQ(text(&cell, "amountLabel"), GetParam().entry.value("amount").toVariant().toString());
    EXPECT_EQ(text(&cell, "dateRangeLabel"), "2026-12-01至2027-01-31");
}

// A consumeLimit of 0 gives 立减 and any other limit gives 满…减, with string values working like
// numbers. Shop types are named in the order sent, only exactly "1,2,3" becomes 全部, an empty
// string names no type, and a missing key counts as all.
INSTANTIATE_TEST_SUITE_P(
    Coupons, CouponTexts,
    testing::Values(
        TextsCase{
            "NoLimit", {{"amount", 5}, {"consumeLimit", 0}, {"shopTypeIds", "1"}}, "立减5元", "商超订单可用"},
        TextsCase{"Limit",
                  {{"amount", 10}, {"consumeLimit", 100}, {"shopTypeIds", "2,3"}},
                  "满100元减10元",
                  "鲜花、蛋糕订单可用"},
        TextsCase{"LimitAsText",
                  {{"amount", "8"}, {"consumeLimit", "50"}, {"shopTypeIds", "3,1"}},
                  "满50元减8元",
                  "商超、蛋糕订单可用"},
        TextsCase{"AllInOrder",
                  {{"amount", 3}, {"consumeLimit", 0}, {"shopTypeIds", "1,2,3"}},
                  "立减3元",
                  "全部订单可用"},
        TextsCase{"AllReversed",
                  {{"amount", 3}, {"consumeLimit", 0}, {"shopTypeIds", "3,2,1"}},
                  "立减3元",
                  "商超、鲜花、蛋糕订单可用"},
        TextsCase{
            "EmptyTypes", {{"amount", 3}, {"consumeLimit", 0}, {"shopTypeIds", ""}}, "立减3元", "订单可用"},
        TextsCase{"NoTypesSent", {{"amount", 3}, {"consumeLimit", 0}}, "立减3元", "全部订单可用"}),
    [](const testing::TestParamInfo<TextsCase>& info) { return info.param.name; });

TEST(CouponTableViewCell, EachStyleColoursTheTextsAndShowsItsPicture) {
    struct Style {
        void (CouponTableViewCell::*apply)();
        const char* color;
        const char* image;
    };
    CouponTableViewCell cell;
    cell.bindDataWithCoupon(*coupon({{"amount", 5}}));
    // The date colour and ticket size are taken before any style is applied. Every style must
    // leave the date label in that colour.
    const QColor dateColor = textColor(&cell, "dateRangeLabel");
    const QSize ticket = cell.findChild<QLabel*>("typeImageView")->size();
    for (const Style& style : {Style{&CouponTableViewCell::hasBeenUsed, "#747474", "youhuiquan_yishiyong"},
                               Style{&CouponTableViewCell::overdue, "#747474", "youhuiquan_yiguoqi"},
                               Style{&CouponTableViewCell::unused, "#1A9EF2", "youhuiquan_weishiyong"}}) {
        (cell.*style.apply)();
        for (const char* name : {"signLabel", "amountLabel", "conditionLabel", "ApplicableOrderLabel"})
            EXPECT_EQ(textColor(&cell, name), QColor(style.color)) << style.image << " " << name;
        EXPECT_EQ(textColor(&cell, "dateRangeLabel"), dateColor) << style.image;
        // The picture is compared pixel by pixel with the named image scaled to the label's size.
        EXPECT_EQ(cell.findChild<QLabel*>("typeImageView")->pixmap().toImage(),
                  imageNamed(style.image, ticket).toImage())
            << style.image;
    }
}

} // namespace
