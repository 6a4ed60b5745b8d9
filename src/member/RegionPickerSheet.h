#pragma once

#include "platform/PickerViewDataSource.h"
#include "platform/PickerViewDelegate.h"
#include "platform/WindowOverlay.h"

class PickerView;
class QLabel;
class QPushButton;

// What the two region sheets share: the area above the content that closes the sheet without a
// choice, the content sliding up from the bottom edge with its confirm button, hairline and wheels
// of 40-point rows drawn as fresh grey labels, the blue of a selected row, and the first row of
// every wheel chosen once the sheet stands. Each choice needs a new sheet; it deletes itself once
// it has left the window.
class RegionPickerSheet : public WindowOverlay, public PickerViewDataSource, public PickerViewDelegate {
    Q_OBJECT
public:
    static constexpr int kContentHeight = 256;
    static constexpr int kRowHeight = 40;
    static constexpr int kSlideMs = 250;

    void show();
    // Closes the sheet and reports the choice while it is still sliding down.
    void confirmButtonClick();
    // Closes the sheet; nothing is reported.
    void chooseCityTopTapGesture();

    QPushButton* topView() const { return m_topView; }
    QPushButton* confirmButton() const { return m_confirmButton; }
    PickerView* pickerView() const { return m_pickerView; }

    int widthForComponent(PickerView& pickerView, int component) override;
    int rowHeightForComponent(PickerView& pickerView, int component) override;
    QWidget* viewForRow(PickerView& pickerView, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView& pickerView, int row, int component) override;

protected:
    RegionPickerSheet(const QString& name, const QString& topName, const QString& contentName,
                      const QString& pickerName);

    virtual QString rowTitle(int row, int component) const = 0;
    virtual void rowSelected(int row, int component) = 0;
    virtual void reportChoice() = 0;

    // Called by each sheet once its rows are in place: the picker asks for them at once.
    void attachWheels();
    // Turns the wheel to the row from code and shows it chosen.
    void selectAndColourRow(int row, int component);

private:
    void close();
    void colourRow(int row, int component);

    QPushButton* m_topView;
    QPushButton* m_confirmButton;
    PickerView* m_pickerView;
    bool m_closing = false;
};
