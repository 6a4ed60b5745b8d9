/*
 * Checks how a service section's header shows a section and how the steppers in the header and in
 * an item row report clicks. A section without items gets its name, a price-per-unit label and a
 * count stepper. A section with items gets a show-more toggle and no price label or stepper, and
 * clicking the toggle flips isOpen before the delegate is told. The limit tests run one table of
 * steps against both the header and a ServiceCategoryCell. A single Recorder implements both
 * delegate interfaces and writes the same strings for each, so one set of expectations fits either
 * placement.
 */
#include "services/ServiceCategoryHeadView.h"

#include "models/ServiceCategoryModel.h"
#include "platform/Application.h"
#include "platform/Window.h"
#include "services/ServiceCategoryCell.h"
#include "services/ServiceCountField.h"
#include "services/ServiceCountStepper.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes down every report as "operation:text".
class Recorder : public CategoryHeadViewDelegate, public ServiceCategoryCellDelegate {
public:
    // Reports are kept in arrival order. The stepper cases expect at most one entry, so an extra
    // report from one click shows up as a mismatch.
    QStringList calls;
    void headViewClickInShowMoreButton(ServiceCategoryHeadView& view, QPushButton*) override {
        // isOpen is read when the report arrives, so the entry carries the state after the click:
        // a header that was open and is now closed gives "more:0".
        calls << QStringLiteral("more:%1").arg(view.isOpen);
    }
    void headViewClickInCountAddButton(ServiceCategoryHeadView&, QPushButton*, const QString& c) override {
        calls << "add:" + c;
    }
    void headViewClickInCountReduceButton(ServiceCategoryHeadView&, QPushButton*, const QString& c) override {
        calls << "reduce:" + c;
    }
    void headViewBeginInputWithContent(ServiceCategoryHeadView&, const QString& c) override {
        calls << "begin:" + c;
    }
    void headViewEndInputWithContent(ServiceCategoryHeadView&, const QString& c) override {
        calls << "end:" + c;
    }
    // Row reports use the same strings as header reports, so one expected list serves both kinds
    // of stepper.
    void cellClickInCountAddButton(ServiceCategoryCell&, QPushButton*, const QString& c) override {
        calls << "add:" + c;
    }
    void cellClickInCountReduceButton(ServiceCategoryCell&, QPushButton*, const QString& c) override {
        calls << "reduce:" + c;
    }
    void cellBeginInputWithContent(ServiceCategoryCell&, const QString& c) override { calls << "begin:" + c; }
    void cellEndInputWithContent(ServiceCategoryCell&, const QString& c) override { calls << "end:" + c; }
};

// Fills the model from JSON through setValuesForKeysWithDictionary, so the tests see whatever
// conversion that method applies to keys such as childList.
ServiceCategoryModel model(const QJsonObject& json) {
    ServiceCategoryModel made;
    made.setValuesForKeysWithDictionary(json);
    return made;
}

// This section has a price and a unit but no childList, so it is ordered itself and its header
// shows the stepper.
const QJsonObject kOrderedItself{{"id", 111}, {"name", "日常保洁"}, {"price", "50"}, {"unit", "次"}};

// The failure texts need the app's window.
class ServiceCategoryHeadViewTest : public testing::Test {
protected:
    void SetUp() override { app.window()->makeKeyAndVisible(); }
    Application app;
};

TEST_F(ServiceCategoryHeadViewTest, ASectionWithoutItemsShowsPriceAndStepper) {
    ServiceCategoryModel section = model(kOrderedItself);
    // A count of 4 should come back as the text "4" in the stepper's field.
    section.count = 4;
    ServiceCategoryHeadView header;
    header.fillHeadViewWithModel(section);
    EXPECT_EQ(header.serviceNameLabel()->text(), "日常保洁");
    ASSERT_NE(header.serviceSinglePriceLabel(), nullptr);
    // Price and unit are joined with a slash: "50" and "次" give "50/次".
    EXPECT_EQ(header.serviceSinglePriceLabel()->text(), "50/次");
    EXPECT_EQ(header.inputCountTF()->text(), "4");
    EXPECT_EQ(header.findChild<QPushButton*>("showMoreButton"), nullptr);
}

TEST_F(ServiceCategoryHeadViewTest, ASectionWithItemsShowsOnlyTheToggleWhichReportsTheNewState) {
    ServiceCategoryModel section =
        model({{"id", 112},
               {"name", "深度保洁"},
               {"childList", QJsonArray{QJsonObject{{"id", 1121}, {"name", "厨房"}}}}});
    ASSERT_TRUE(section.hasItems());
    Recorder recorder;
    ServiceCategoryHeadView header;
    // The header is opened before filling so the toggle starts selected; the click must then close
    // it.
    header.isOpen = true;
    header.fillHeadViewWithModel(section);
    // The delegate is set after filling, so filling cannot add a report and only the click is
    // recorded.
    header.delegate = &recorder;
    // These are lookups by object name: a section with items carries neither a price label nor a
    // stepper.
    EXPECT_EQ(header.findChild<QLabel*>("serviceSinglePriceLabel"), nullptr);
    EXPECT_EQ(header.findChild<ServiceCountStepper*>("countOperatorView"), nullptr);
    ASSERT_NE(header.showMoreButton(), nullptr);
    EXPECT_TRUE(header.showMoreButton()->property("selected").toBool());
    header.showMoreButton()->click();
    EXPECT_FALSE(header.isOpen);
    // Exactly one report, made after the flip, carrying the closed state.
    EXPECT_EQ(recorder.calls, QStringList{"more:0"});
}

struct StepCase {
    const char* name;
    const char* before;
    bool plus;
    const char* reported; // empty: nothing reported
    // The text the stepper shows after the click.
    const char* shown;
    // The HUD text expected after a refused step. It is empty when the step is allowed, and the
    // HUD is then not checked.
    const char* failure;
};

// Parameterised on whether the stepper sits in a row (true) or in the header (false), crossed with
// each step case.
class ServiceStepperLimits : public ServiceCategoryHeadViewTest,
                             public testing::WithParamInterface<std::tuple<bool, StepCase>> {};

// The header and the item row share their stepper's limits.
TEST_P(ServiceStepperLimits, StepsBetweenZeroAndNineHundredNinetyNine) {
    const auto [isRow, c] = GetParam();
    Recorder recorder;
    ServiceCategoryModel item = model(kOrderedItself);
    // The starting count is parsed from the case's text; for example "998" becomes 998.
    item.count = QString(c.before).toLongLong();
    ServiceCategoryHeadView header;
    ServiceCategoryCell cell;
    ServiceCountStepper* stepper = nullptr;
    // Row and header hand out their steppers through different accessors. Only the chosen one is
    // clicked, and the other object stays unused.
    if (isRow) {
        cell.delegate = &recorder;
        cell.fillCellWithModel(item);
        stepper = cell.stepper();
    } else {
        header.fillHeadViewWithModel(item);
        header.delegate = &recorder;
        stepper = header.countOperatorView();
    }
    VLProgressHUD::hide();
    // Any HUD is hidden and pending events are run before the click, so the stepper and the HUD
    // start from a settled state.
    ui_test::settle();
    (c.plus ? stepper->addButton() : stepper->reduceButton())->click();
    // An empty reported text means the click must leave the recorder untouched, as for plus at 999
    // or minus at 0.
    const QString reported = QString::fromUtf8(c.reported);
    EXPECT_EQ(recorder.calls, reported.isEmpty() ? QStringList() : QStringList{reported});
    EXPECT_EQ(stepper->text(), QString::fromUtf8(c.shown));
    // The HUD is read only for refused steps.
    if (*c.failure)
        EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), QString::fromUtf8(c.failure));
}

// Two placements times six steps give twelve tests. In this table, every refused step leaves the
// shown count unchanged and reports nothing. Every allowed step reports the count from before the
// step: for example, "add:998" is reported and "999" is shown.
INSTANTIATE_TEST_SUITE_P(
    Limits, ServiceStepperLimits,
    testing::Combine(testing::Bool(),
                     testing::Values(StepCase{"PlusBelowTheTop", "998", true, "add:998", "999", ""},
                                     StepCase{"PlusAtTheTop", "999", true, "", "999", "数量超过上限"},
                                     StepCase{"PlusFromZero", "0", true, "add:0", "1", ""},
                                     StepCase{"MinusFromOne", "1", false, "reduce:1", "0", ""},
                                     StepCase{"MinusFromThree", "3", false, "reduce:3", "2", ""},
                                     StepCase{"MinusAtZero", "0", false, "", "0", "数量为0"})),
    [](const auto& info) {
        // Produces names such as RowPlusAtTheTop or HeaderMinusAtZero from the placement and the
        // case name.
        return std::string(std::get<0>(info.param) ? "Row" : "Header") + std::get<1>(info.param).name;
    });

} // namespace
