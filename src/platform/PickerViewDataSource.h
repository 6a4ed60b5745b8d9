#pragma once

class PickerView;

// The wheels ("components") of a PickerView and how many rows each has.
class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;

    virtual int numberOfComponents(PickerView& pickerView) = 0;
    virtual int numberOfRows(PickerView& pickerView, int component) = 0;
};
