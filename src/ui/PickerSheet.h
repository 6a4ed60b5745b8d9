#pragma once

#include <QString>

class PickerView;
class QPushButton;
class QWidget;
class WindowOverlay;

// The bottom sheets that hold a wheel (the region picker, the delivery time) look alike: a clear
// top that closes the sheet when tapped, and a white panel of the given height with "确定" on
// the right over a hairline, the wheel filling the rest.
namespace PickerSheet {

void layOut(WindowOverlay& sheet, QPushButton* topView, QPushButton* confirmButton, PickerView* picker,
            int contentHeight, int rowHeight);

// Rows are plain labels; their text colour marks the chosen one.
void setRowColour(QWidget* row, const QString& hex);

} // namespace PickerSheet
