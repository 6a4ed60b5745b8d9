/*
 * Implements the shared region sheet. PickerSheet lays out the top area, the confirm button and
 * the wheel. Subclasses supply row titles and react to choices through the pure virtual hooks, and
 * a row turns blue on every selection, whether made by the customer or by code. Closing is
 * one-way: once close() sets m_closing, later taps do nothing.
 */
#include "member/RegionPickerSheet.h"

#include "platform/PickerView.h"
#include "platform/Window.h"
#include "ui/PickerSheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

const QString kRowColour = QStringLiteral("#747474");
const QString kChosenColour = QStringLiteral("#1A9EF2");

} // namespace

RegionPickerSheet::RegionPickerSheet(const QString& name, const QString& topName, const QString& contentName,
                                     const QString& pickerName)
    : WindowOverlay(Style::SlideFromBottom), m_topView(new QPushButton(this)),
      m_confirmButton(new QPushButton(QStringLiteral("确定"))), m_pickerView(new PickerView) {
    setObjectName(name);
    setShowDuration(kSlideMs);
    setHideDuration(kSlideMs);
    m_topView->setObjectName(topName);
    m_pickerView->setObjectName(pickerName);
    PickerSheet::layOut(*this, m_topView, m_confirmButton, m_pickerView, kContentHeight, kRowHeight);
    contentView()->setObjectName(contentName);
    connect(m_topView, &QPushButton::clicked, this, &RegionPickerSheet::chooseCityTopTapGesture);
    connect(m_confirmButton, &QPushButton::clicked, this, &RegionPickerSheet::confirmButtonClick);
}

void RegionPickerSheet::attachWheels() {
    m_pickerView->setDelegate(this);
    m_pickerView->setDataSource(this);
}

void RegionPickerSheet::show() {
    QPointer<RegionPickerSheet> self(this);
    // The first rows are chosen in the callback handed to showInWindow; the QPointer makes it do
    // nothing if the sheet was deleted meanwhile.
    showInWindow([self] {
        if (!self)
            return;
        // Wheels with no rows are skipped, since they have no row 0 to select.
        for (int component = 0; component < self->m_pickerView->numberOfComponents(); ++component)
            if (self->m_pickerView->numberOfRowsInComponent(component) > 0)
                self->selectAndColourRow(0, component);
    });
}

void RegionPickerSheet::confirmButtonClick() {
    if (m_closing)
        return;
    // close() runs before reportChoice, so a second confirm tap during the report or the slide is
    // ignored.
    close();
    reportChoice();
}

void RegionPickerSheet::chooseCityTopTapGesture() {
    if (!m_closing)
        close();
}

void RegionPickerSheet::close() {
    m_closing = true;
    dismiss();
}

int RegionPickerSheet::widthForComponent(PickerView&, int) {
    // Each wheel gets a third of the window width, with integer division dropping any remainder.
    return Window::kWidth / 3;
}

int RegionPickerSheet::rowHeightForComponent(PickerView&, int) {
    return kRowHeight;
}

QWidget* RegionPickerSheet::viewForRow(PickerView&, int row, int component, QWidget*) {
    // Always a new label, so that a row once chosen comes back grey when the wheel builds it again.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(0, 0, Window::kWidth / 3, kRowHeight);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    PickerSheet::setRowColour(label, kRowColour);
    label->setText(rowTitle(row, component));
    return label;
}

void RegionPickerSheet::didSelectRow(PickerView&, int row, int component) {
    // The tapped row turns blue before the subclass hook runs.
    colourRow(row, component);
    rowSelected(row, component);
}

void RegionPickerSheet::selectAndColourRow(int row, int component) {
    m_pickerView->selectRow(row, component, false);
    colourRow(row, component);
}

void RegionPickerSheet::colourRow(int row, int component) {
    // Paints the label the wheel currently shows for that row; a row chosen earlier loses the blue
    // only when viewForRow builds it again.
    PickerSheet::setRowColour(m_pickerView->viewForRow(row, component), kChosenColour);
}
