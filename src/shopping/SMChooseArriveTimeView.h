#pragma once

#include "models/HomeViewCakeFlowerModel.h"
#include "platform/PickerViewDataSource.h"
#include "platform/PickerViewDelegate.h"
#include "platform/WindowOverlay.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class PickerView;
class QPushButton;

// The delivery time of a store order, picked on one wheel over the whole window: "立即送达" (or
// "三小时后送达" for cake and flower shops) while the shop can deliver, today's half-hour slots
// left inside its opening hours, then tomorrow's. The rows are built afresh from the clock each
// time the sheet is shown, so the checkout keeps one sheet for as long as it lives.
class SMChooseArriveTimeView : public WindowOverlay, public PickerViewDataSource, public PickerViewDelegate {
    Q_OBJECT
public:
    static constexpr int kContentHeight = 250;
    static constexpr int kRowHeight = 34;

    explicit SMChooseArriveTimeView(QWidget* parent = nullptr);

    // 0 the community store, which delivers at once; 1 a cake or flower shop, which delivers three
    // hours after the order at the earliest.
    int type = 0;
    void setType(int value) { type = value; }
    std::shared_ptr<HomeViewCakeFlowerModel> sendShop;
    void setSendShop(std::shared_ptr<HomeViewCakeFlowerModel> shop) { sendShop = std::move(shop); }
    std::function<void(const QString&)> block;
    void setBlock(std::function<void(const QString&)> handler) { block = std::move(handler); }

    const QStringList& timeDataArr() const { return m_timeDataArr; }
    // The text of the row last chosen; empty while there is none.
    QString selectedTime() const { return m_selectedTime; }
    PickerView* timePickerView() const { return m_timePickerView; }
    QPushButton* confirmButton() const { return m_confirmButton; }

    // Builds the rows from the clock and brings the sheet up with the first row chosen.
    void show();
    // Takes the sheet away without a choice.
    void hide();
    // Hands the chosen row to the block and closes; without a row it says so and stays.
    void selectedTimeClick();

    // The rows for a shop open from `startTime` to `endTime` ("HH:mm", closing hour up to 24) at
    // the moment `now`; empty times count as "00:00".
    static QStringList timeRows(int type, const QString& startTime, const QString& endTime,
                                const QDateTime& now);

    int numberOfComponents(PickerView& pickerView) override;
    int numberOfRows(PickerView& pickerView, int component) override;
    int rowHeightForComponent(PickerView& pickerView, int component) override;
    QWidget* viewForRow(PickerView& pickerView, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView& pickerView, int row, int component) override;

private:
    void loadTimeData();
    void colourRow(int row);

    QStringList m_timeDataArr;
    QString m_selectedTime;
    PickerView* m_timePickerView;
    QPushButton* m_confirmButton;
    QPushButton* m_topView;
};
