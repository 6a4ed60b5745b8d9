#pragma once

#include "platform/PickerViewDataSource.h"
#include "platform/PickerViewDelegate.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>

class PickerView;
class QPushButton;

// The visit day and time of a service order, on a dimmed overlay over the window: one panel with
// a wheel of today and the next six days, one with the hours 08 to 20 and the minutes 00 and 30.
// "保存" hands the value back and closes the overlay; "取消" only closes it. The host keeps one
// overlay: the wheels remember their choice between openings, so an untouched save hands back the
// last value (at first today, and 08时00分).
class ChooseDateAndTimeTipMessageView : public QWidget,
                                        public PickerViewDataSource,
                                        public PickerViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 250;
    static constexpr int kPanelHeight = 236;
    static constexpr int kDays = 7;

    // The seven days count from `now`.
    explicit ChooseDateAndTimeTipMessageView(const QRect& frame,
                                             const QDateTime& now = QDateTime::currentDateTime(),
                                             QWidget* parent = nullptr);

    QStringList dateArr;
    QStringList hourArr;
    QStringList minuteArr;
    QString currentDateString;
    QString currentHourString;
    QString currentMinuteString;
    QString dateStr;
    QString timeStr;

    std::function<void(const QString&)> dBlock;
    std::function<void(const QString&)> tBlock;
    void setDBlock(std::function<void(const QString&)> block) { dBlock = std::move(block); }
    void setTBlock(std::function<void(const QString&)> block) { tBlock = std::move(block); }

    // Made on first use and kept.
    QWidget* chooseDateView();
    QWidget* chooseTimeView();
    PickerView* datePicker() const { return m_datePicker; }
    PickerView* timePicker() const { return m_timePicker; }

    // Puts `panel` (one of the two above) on the overlay and the overlay over the window.
    void showPanel(QWidget* panel);

    void saveDate();
    void saveTime();
    void cancleSave();

    int numberOfComponents(PickerView& pickerView) override;
    int numberOfRows(PickerView& pickerView, int component) override;
    int widthForComponent(PickerView& pickerView, int component) override;
    int rowHeightForComponent(PickerView& pickerView, int component) override;
    QWidget* viewForRow(PickerView& pickerView, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView& pickerView, int row, int component) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void loadDateTime(const QDateTime& now);
    QWidget* makePanel(const QString& name, const QString& title, const QString& titleColor,
                       PickerView* picker, void (ChooseDateAndTimeTipMessageView::*save)());
    const QStringList& rowsOf(PickerView& pickerView, int component) const;
    void recolourRows(PickerView& pickerView, int component);
    void dismissOverlay();

    QWidget* m_chooseDateView = nullptr;
    QWidget* m_chooseTimeView = nullptr;
    PickerView* m_datePicker = nullptr;
    PickerView* m_timePicker = nullptr;
};
