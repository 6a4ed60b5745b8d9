#pragma once

#include <QString>

class PickerView;
class QWidget;

// How a PickerView's wheels look and what the user picked on them. Sizes below 0 take the picker's
// own: the width shared equally, rows of rowHeight().
class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;

    virtual int widthForComponent(PickerView& pickerView, int component) {
        Q_UNUSED(pickerView);
        Q_UNUSED(component);
        return -1;
    }
    virtual int rowHeightForComponent(PickerView& pickerView, int component) {
        Q_UNUSED(pickerView);
        Q_UNUSED(component);
        return -1;
    }
    // Shown in a centred label when viewForRow gives no view.
    virtual QString titleForRow(PickerView& pickerView, int row, int component) {
        Q_UNUSED(pickerView);
        Q_UNUSED(row);
        Q_UNUSED(component);
        return {};
    }
    // `reusingView` is a row view that has scrolled away, or nullptr; the picker owns what it gets and
    // deletes a reusing view that was not returned.
    virtual QWidget* viewForRow(PickerView& pickerView, int row, int component, QWidget* reusingView) {
        Q_UNUSED(pickerView);
        Q_UNUSED(row);
        Q_UNUSED(component);
        Q_UNUSED(reusingView);
        return nullptr;
    }
    // The user's choice, once the wheel has come to rest on it; never for selectRow from code.
    virtual void didSelectRow(PickerView& pickerView, int row, int component) {
        Q_UNUSED(pickerView);
        Q_UNUSED(row);
        Q_UNUSED(component);
    }
};
