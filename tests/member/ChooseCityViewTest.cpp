/*
 * Drives the three-wheel region picker and the one-wheel community picker, checking which rows
 * each wheel holds, what a sheet reports on confirm, and how a pick on an upper wheel refills the
 * wheels below it. RecordingDelegate stores each report together with whether the sheet was still
 * visible at that moment. The pick helper feeds a row choice to the sheet the way its picker
 * would, then lets the event loop settle. Each test builds a sheet from a county list, shows it on
 * the window's overlay layer and then picks or clicks. Where a sheet closes itself, the test
 * watches it through a QPointer.
 */
#include "member/ChooseCityView.h"

#include "AddressFixture.h"
#include "member/ChooseAreaView.h"
#include "member/ChooseCityViewDelegate.h"
#include "platform/Animation.h"
#include "platform/PickerView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using namespace address_test;

struct Choice {
    QString province, city, county;
    bool sheetStillOnScreen = false;
};

class RecordingDelegate : public ChooseCityViewDelegate {
public:
    void chooseCityView(ChooseCityView& sheet, const std::shared_ptr<VLCity>& province,
                        const std::shared_ptr<VLCity>& city, const std::shared_ptr<VLCity>& county) override {
        // Visibility is read while the report is being made, so a test can tell whether the report
        // came before the sheet went away.
        choices.push_back({province ? province->name : QString(), city ? city->name : QString(),
                           county ? county->name : "<none>", sheet.isVisible()});
    }
    std::vector<Choice> choices;
};

QStringList names(const RecordList<VLCity>& list) {
    QStringList result;
    for (const auto& entry : *list)
        result << entry->name;
    return result;
}

// Reads the text colour of the view the picker returns for a row. A view that is not a QLabel
// gives an invalid QColor, which matches no real colour.
QColor labelColour(PickerView* picker, int row, int component) {
    auto* label = qobject_cast<QLabel*>(picker->viewForRow(row, component));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

// Open counties in two provinces; the server's names differ from the database's on purpose.
RecordList<VLCity> openCounties() {
    // The two provinces are interleaved, so the sheet must drop repeats and keep first-seen order.
    // Ids starting 0001 come first, and under 0001 the city 00010002 appears before 00010003.
    auto list = makeRecordList<VLCity>();
    list->append(openCounty("000100020001", "锡山(开通)"));
    list->append(openCounty("000200010001", "杭州一区"));
    list->append(openCounty("000100020002", "惠山(开通)"));
    list->append(openCounty("000100030001", "徐州一区"));
    list->append(openCounty("000200010002", "杭州二区"));
    return list;
}

class RegionSheets : public AddressScreen {
protected:
    // A click on a row turns the wheel to it as the customer would.
    void pick(RegionPickerSheet* sheet, int row, int component) {
        // didSelectRow is the picker's selection callback. Calling it directly skips scrolling the
        // wheel, and settle lets the refill or repaint it queues run before the test reads the
        // wheels.
        sheet->didSelectRow(*sheet->pickerView(), row, component);
        ui_test::settle();
    }
    RecordingDelegate delegate;
};

TEST_F(RegionSheets, OpenCountiesGiveDistinctProvincesAndCitiesInFirstSeenOrderWithTheServersCountyNames) {
    // 江苏省 comes first because the first county seen is under 0001. Cities are those of the first
    // province, and counties are those of its first city only, so 徐州一区 is missing although 徐州市 is
    // a city row.
    auto* sheet = new ChooseCityView(openCounties(), 1);
    EXPECT_EQ(names(sheet->provinceRows()), QStringList({"江苏省", "浙江省"}));
    EXPECT_EQ(names(sheet->cityRows()), QStringList({"无锡市", "徐州市"}));
    EXPECT_EQ(names(sheet->countyRows()), QStringList({"锡山(开通)", "惠山(开通)"}));
    EXPECT_EQ(names(sheet->allCitiesWithProvinceId("0002")), QStringList({"杭州市"}));
    // An empty county list gives an empty province wheel rather than a failure.
    EXPECT_TRUE(ChooseCityView(makeRecordList<VLCity>(), 1).provinceRows()->isEmpty());
    delete sheet;
}

TEST_F(RegionSheets, ConfirmingAtOnceReportsTheFirstEntriesAndRowZeroIsShownChosen) {
    auto* sheet = new ChooseCityView(openCounties(), 1);
    sheet->setDelegate(&delegate);
    sheet->show();
    // show() parents the sheet to the window's overlay layer instead of opening a top-level
    // window.
    EXPECT_EQ(sheet->parentWidget(), app->window()->overlayLayer());
    for (int component = 0; component < 3; ++component) {
        EXPECT_EQ(sheet->pickerView()->selectedRowInComponent(component), 0);
        // Row 0 is drawn in the chosen colour from the start, before any pick.
        EXPECT_EQ(labelColour(sheet->pickerView(), 0, component), QColor("#1A9EF2"));
    }
    // Each wheel takes a third of the window width.
    EXPECT_EQ(sheet->pickerView()->rectForComponent(0).width(), Window::kWidth / 3);
    ui_test::click(sheet->confirmButton());
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_EQ(delegate.choices[0].province, "江苏省");
    EXPECT_EQ(delegate.choices[0].city, "无锡市");
    EXPECT_EQ(delegate.choices[0].county, "锡山(开通)");
}

TEST_F(RegionSheets, TheReportArrivesWhileTheSheetIsStillSlidingDown) {
    // Scale 1 gives the slide its full length, so the sheet is still visible when the report is
    // checked.
    Animation::setDurationScale(1);
    QPointer<ChooseCityView> sheet = new ChooseCityView(openCounties(), 1);
    sheet->setDelegate(&delegate);
    sheet->show();
    ASSERT_TRUE(ui_test::waitFor([&] { return sheet->isShown(); }));
    sheet->confirmButtonClick();
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_TRUE(delegate.choices[0].sheetStillOnScreen);
    // The sheet deletes itself after sliding away, which turns the QPointer null.
    EXPECT_TRUE(ui_test::waitFor([&] { return sheet.isNull(); }));
}

TEST_F(RegionSheets, ATapAboveTheContentClosesTheSheetAndReportsNothing) {
    QPointer<ChooseCityView> sheet = new ChooseCityView(openCounties(), 1);
    sheet->setDelegate(&delegate);
    sheet->show();
    // Point (100, 100) of topView lies above the picker content.
    ui_test::click(sheet->topView(), {100, 100});
    EXPECT_TRUE(ui_test::waitFor([&] { return sheet.isNull(); }));
    EXPECT_TRUE(delegate.choices.empty());
}

TEST_F(RegionSheets, FollowingSheetRefillsTheWheelsBelowAChoiceAndGoesBackToRowZero) {
    auto* sheet = new ChooseCityView(openCounties(), 1);
    sheet->setDelegate(&delegate);
    sheet->show();
    // Picking county row 1 changes only the county. 惠山(开通) is the second county of 无锡市.
    pick(sheet, 1, 2);
    EXPECT_EQ(sheet->county()->name, "惠山(开通)");

    // Picking province row 1 (浙江省) rebuilds the city and county rows for that province and resets
    // both lower wheels to row 0, so county() becomes the first county of 杭州市.
    pick(sheet, 1, 0);
    EXPECT_EQ(names(sheet->cityRows()), QStringList({"杭州市"}));
    EXPECT_EQ(names(sheet->countyRows()), QStringList({"杭州一区", "杭州二区"}));
    EXPECT_EQ(sheet->pickerView()->selectedRowInComponent(1), 0);
    EXPECT_EQ(sheet->pickerView()->selectedRowInComponent(2), 0);
    EXPECT_EQ(sheet->county()->name, "杭州一区");

    // Going back to 江苏省 and then to city row 1 (徐州市) leaves 徐州一区 as the only county, showing the
    // county wheel follows the city wheel.
    pick(sheet, 0, 0);
    pick(sheet, 1, 1);
    EXPECT_EQ(names(sheet->provinceRows()), QStringList({"江苏省", "浙江省"}));
    EXPECT_EQ(names(sheet->countyRows()), QStringList({"徐州一区"}));
    ui_test::click(sheet->confirmButton());
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_EQ(delegate.choices[0].city, "徐州市");
    EXPECT_EQ(delegate.choices[0].county, "徐州一区");
}

TEST_F(RegionSheets, CitySheetKeepsItsOneProvinceAndCityAndACopyOfTheCounties) {
    auto counties = makeRecordList<VLCity>();
    counties->append(openCounty("000100020001", "锡山区"));
    counties->append(openCounty("000100020002", "惠山区"));
    // This constructor takes a city id and that city's counties, so the upper two wheels hold just
    // that one province and that one city.
    auto* sheet = new ChooseCityView("00010002", counties);
    sheet->setDelegate(&delegate);
    sheet->show();
    // A reload of the city's counties while the sheet is open does not reach its rows.
    counties->clear();
    // Two rows remain after the caller's list was cleared, so the sheet works from its own copy.
    EXPECT_EQ(sheet->pickerView()->numberOfRowsInComponent(2), 2);
    EXPECT_EQ(names(sheet->provinceRows()), QStringList({"江苏省"}));
    EXPECT_EQ(names(sheet->cityRows()), QStringList({"无锡市"}));
    pick(sheet, 1, 2);
    // Picking the only province again refills the counties from the sheet's copy and returns the
    // county wheel to row 0, undoing the county pick just made.
    pick(sheet, 0, 0);
    EXPECT_EQ(names(sheet->countyRows()), QStringList({"锡山区", "惠山区"}));
    EXPECT_EQ(sheet->county()->name, "锡山区");
    ui_test::click(sheet->confirmButton());
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_EQ(delegate.choices[0].county, "锡山区");
}

TEST_F(RegionSheets, CitySheetWithoutCountiesReportsNoCounty) {
    auto* sheet = new ChooseCityView("00010002", makeRecordList<VLCity>());
    sheet->setDelegate(&delegate);
    sheet->show();
    // With no counties, the county wheel has no selected row, which reads as -1.
    EXPECT_EQ(sheet->pickerView()->selectedRowInComponent(2), -1);
    ui_test::click(sheet->confirmButton());
    ASSERT_EQ(delegate.choices.size(), 1u);
    EXPECT_EQ(delegate.choices[0].city, "无锡市");
    EXPECT_EQ(delegate.choices[0].county, "<none>");
}

TEST_F(RegionSheets, CommunitySheetReportsTheChosenCommunityOrNoneFromAnEmptyWheel) {
    auto districts = makeRecordList<VLDistrict>();
    for (auto [id, name] : {std::pair{1, "春江花园"}, std::pair{2, "阳光小区"}}) {
        auto made = std::make_shared<VLDistrict>();
        made->districtId = id;
        made->districtName = name;
        districts->append(made);
    }
    std::vector<qint64> chosen;
    auto* sheet = new ChooseAreaView(districts);
    sheet->show();
    // Setting the handler after show() is still in time for the confirm click.
    sheet->setChooseDistrictHandler(
        [&](const std::shared_ptr<VLDistrict>& d) { chosen.push_back(d ? d->districtId : -1); });
    EXPECT_EQ(sheet->pickerView()->numberOfComponents(), 1);
    EXPECT_EQ(sheet->pickerView()->rectForComponent(0).width(), Window::kWidth / 3);
    // Each row shows the community name as plain label text.
    EXPECT_EQ(qobject_cast<QLabel*>(sheet->pickerView()->viewForRow(1, 0))->text(), "阳光小区");
    pick(sheet, 1, 0);
    EXPECT_EQ(labelColour(sheet->pickerView(), 1, 0), QColor("#1A9EF2"));
    ui_test::click(sheet->confirmButton());

    // An empty list reports a null community, recorded as -1, so chosen ends as {2, -1}.
    auto* empty = new ChooseAreaView(makeRecordList<VLDistrict>());
    empty->show();
    empty->setChooseDistrictHandler(
        [&](const std::shared_ptr<VLDistrict>& d) { chosen.push_back(d ? d->districtId : -1); });
    ui_test::click(empty->confirmButton());
    EXPECT_EQ(chosen, std::vector<qint64>({2, -1}));
}

} // namespace
