/*
 * Tests PickerView with three wheels of region names, fed by one Regions object that acts as both
 * data source and delegate. Regions answers the counts, a width of a third of the picker and
 * 40-pixel rows. It builds a fresh label for each row asked, counts those asks and the views
 * offered back, and records each selection the delegate hears. The fixture shows a 375x216 picker.
 * textInBand checks that the selected row's label is centred on the picker's middle line, and
 * rowCentre gives the point a set number of rows from that band.
 */
#include "platform/PickerView.h"

#include "Gestures.h"
#include "platform/Animation.h"
#include "platform/PickerViewDataSource.h"
#include "platform/PickerViewDelegate.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <map>

namespace {

struct Pick {
    int row;
    int component;
    bool operator==(const Pick&) const = default;
};

// Three wheels of region names, drawing each row as its own label like the region sheets do.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
public:
    std::vector<std::vector<QString>> wheels{{"北京市", "上海市", "广东省", "浙江省", "江苏省"},
                                             {"广州市", "深圳市", "珠海市"},
                                             {"天河区", "越秀区"}};
    std::vector<Pick> picks;
    // Counts viewForRow calls per component, which shows which wheels a reload asks again.
    std::map<int, int> viewAsks;
    // Views the picker offers back for reuse; they are only recorded, and each row gets a new
    // label.
    std::vector<QWidget*> offeredForReuse;

    int numberOfComponents(PickerView&) override { return static_cast<int>(wheels.size()); }
    int numberOfRows(PickerView&, int component) override {
        return static_cast<int>(wheels[component].size());
    }
    // 375 / 3 = 125 pixels per wheel.
    int widthForComponent(PickerView& picker, int) override { return picker.width() / 3; }
    int rowHeightForComponent(PickerView&, int) override { return 40; }
    QWidget* viewForRow(PickerView&, int row, int component, QWidget* reusingView) override {
        ++viewAsks[component];
        if (reusingView)
            offeredForReuse.push_back(reusingView);
        auto* label = new QLabel(wheels[component][row]);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    void didSelectRow(PickerView&, int row, int component) override { picks.push_back({row, component}); }
};

class PickerViewTest : public testing::Test {
protected:
    void SetUp() override {
        picker.resize(375, 216);
        picker.setDataSource(&regions);
        picker.setDelegate(&regions);
        picker.show();
    }
    QString textInBand(int component) {
        auto* label =
            qobject_cast<QLabel*>(picker.viewForRow(picker.selectedRowInComponent(component), component));
        if (!label)
            return {};
        // The selected row sits in the band across the middle.
        const QRect shown(label->mapTo(&picker, QPoint()), label->size());
        // With a height of 216 the band's middle is y 108, so a 40-high label centred there starts
        // at 88.
        return shown.top() + shown.height() / 2 == picker.height() / 2 ? label->text()
                                                                       : QStringLiteral("(off the band)");
    }
    QPoint rowCentre(int component, int rowsFromBand) {
        // Each row away from the band adds 40 pixels; rowCentre(0, 2) is (62, 188).
        return {picker.rectForComponent(component).center().x(), picker.height() / 2 + rowsFromBand * 40};
    }

    Regions regions;
    PickerView picker;
};

TEST_F(PickerViewTest, WheelsStartOnTheirFirstRowAndSelectingFromCodeTellsNobody) {
    // Wheel 1 starts at x 125 and spans the full 216 height.
    EXPECT_EQ(picker.rectForComponent(1), QRect(125, 0, 125, 216));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(picker.selectedRowInComponent(c), 0);
    EXPECT_EQ(textInBand(0), "北京市");

    // Row 99 is beyond wheel 2's two rows, so wheel 2 ends on its last row, 1. Selecting from
    // code, animated or not, reports nothing to the delegate.
    picker.selectRow(2, 0, false);
    picker.selectRow(1, 1, true);
    picker.selectRow(99, 2, false);
    EXPECT_EQ(textInBand(0), "广东省");
    EXPECT_EQ(textInBand(1), "深圳市");
    EXPECT_EQ(picker.selectedRowInComponent(2), 1);
    EXPECT_TRUE(regions.picks.empty());
}

TEST_F(PickerViewTest, TheUserPicksByClickWheelOrDragAndTheDelegateHearsEachChoiceOnce) {
    // A click two rows below the band picks row 2 of wheel 0, a wheel step of -120 moves wheel 1
    // on by one row, and dragging wheel 2 up one row picks row 1.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, rowCentre(0, 2));
    gestures::wheel(&picker, rowCentre(1, 0), -120);
    gestures::drag(&picker, rowCentre(2, 1), rowCentre(2, 0));
    // Dragged past its first row, a wheel springs back to it.
    gestures::drag(&picker, rowCentre(1, 0), rowCentre(1, 2) + QPoint(0, 10));
    gestures::drag(&picker, rowCentre(1, 1), rowCentre(1, 0));
    // A click in the band itself, and a drag too short to reach another row, choose nothing new.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, rowCentre(0, 0));
    gestures::drag(&picker, rowCentre(1, 0), rowCentre(1, 0) - QPoint(0, 15));

    // The first three picks come from the steps above, then wheel 1 springs back to row 0 and is
    // dragged up to row 1. The click in the band and the 15-pixel drag, less than half a 40-pixel
    // row, add no pick.
    const std::vector<Pick> expected{{2, 0}, {1, 1}, {1, 2}, {0, 1}, {1, 1}};
    EXPECT_EQ(regions.picks, expected);
    EXPECT_EQ(textInBand(0), "广东省");
    EXPECT_EQ(textInBand(1), "深圳市");
    EXPECT_EQ(textInBand(2), "越秀区");
}

// A click that drifts less than the platform's drag distance is still a click: the row clicked
// turns into the band.
TEST_F(PickerViewTest, AClickThatDriftsALittlePicksTheClickedRow) {
    // An 8-pixel drift upward from two rows below the band still picks row 2.
    gestures::drag(&picker, rowCentre(0, 2), rowCentre(0, 2) - QPoint(0, 8));
    EXPECT_EQ(regions.picks, (std::vector<Pick>{{2, 0}}));
    EXPECT_EQ(textInBand(0), "广东省");
}

TEST_F(PickerViewTest, ATurnThatTakesTimeReportsOnlyOnceTheWheelRests) {
    Animation::setDurationScale(1);
    // With scale 1 the turn to row 1 takes time: the selection changes at once, but the delegate
    // hears it only when the wheel stops, within 2 seconds.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, rowCentre(0, 1));
    EXPECT_TRUE(regions.picks.empty());
    EXPECT_EQ(picker.selectedRowInComponent(0), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !regions.picks.empty(); }, 2000));
    EXPECT_EQ(regions.picks.front(), (Pick{1, 0}));
    EXPECT_EQ(textInBand(0), "上海市");
}

TEST_F(PickerViewTest, ReloadingAComponentAsksOnlyItsRowsAgainAndKeepsTheRowWhereItCan) {
    picker.selectRow(2, 1, false);
    picker.selectRow(1, 2, false);
    regions.viewAsks.clear();
    regions.offeredForReuse.clear();

    // Wheel 1 shrinks to one row and wheel 2 grows to three, but only wheel 1 is reloaded at
    // first.
    regions.wheels[1] = {"杭州市"};
    regions.wheels[2] = {"西湖区", "上城区", "拱墅区"};
    picker.reloadComponent(1);
    // Only component 1 is asked, once for its single row, and one old view is offered for reuse.
    // Its selection of 2 falls to 0, the only row, while wheel 2 still shows its old row.
    EXPECT_EQ(regions.viewAsks.size(), 1u);
    EXPECT_EQ(regions.viewAsks[1], 1);
    EXPECT_EQ(regions.offeredForReuse.size(), 1u);
    EXPECT_EQ(picker.selectedRowInComponent(1), 0);
    EXPECT_EQ(textInBand(1), "杭州市");
    EXPECT_EQ(textInBand(2), "越秀区");

    picker.reloadComponent(2);
    // Once reloaded, wheel 2 keeps row 1, which now reads 上城区.
    EXPECT_EQ(picker.selectedRowInComponent(2), 1);
    EXPECT_EQ(textInBand(2), "上城区");

    regions.wheels[2].clear();
    picker.reloadAllComponents();
    // An empty wheel has a selected row of -1 and no view for row 0.
    EXPECT_EQ(picker.selectedRowInComponent(2), -1);
    EXPECT_EQ(picker.viewForRow(0, 2), nullptr);
    EXPECT_EQ(textInBand(1), "杭州市");
}

} // namespace
