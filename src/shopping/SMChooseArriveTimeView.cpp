/*
 * Builds the delivery-time sheet: timeRows turns a shop's opening window and the current time into
 * row texts, and the picker shows them as one wheel. show must run before a confirm, since it
 * recomputes the rows and resets the choice to the first row. didSelectRow keeps m_selectedTime
 * and the row colours in step, and the confirm button hands the chosen text to block after the
 * sheet closes.
 */
#include "shopping/SMChooseArriveTimeView.h"

#include "platform/PickerView.h"
#include "platform/Window.h"
#include "shopping/OpeningHours.h"
#include "ui/PickerSheet.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString kRowColour = QStringLiteral("#b5b8be");
const QString kChosenColour = QStringLiteral("#1a9ef2");
constexpr qint64 kSlotSecs = 30 * 60;
// Lets the last slot end exactly at closing time, and at "00:00" for a closing hour of 24.
constexpr qint64 kMarginSecs = 5;

QString slotText(const QDateTime& from, bool tomorrow) {
    // A slot from 18:00 reads "18:00-18:30"; for tomorrow, both ends carry the prefix.
    const QDateTime to = from.addSecs(kSlotSecs);
    const QString prefix = tomorrow ? QStringLiteral("明日") : QString();
    return prefix + from.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') + prefix +
           to.toString(QStringLiteral("HH:mm"));
}

void appendSlots(QStringList& rows, QDateTime from, const QDateTime& closing, bool tomorrow) {
    const QDateTime last = closing.addSecs(kMarginSecs);
    // A slot is kept while its end is at most five seconds past closing. With closing at 20:00 and
    // a start of 18:30, the slots are 18:30-19:00, 19:00-19:30 and 19:30-20:00; the next would end
    // at 20:30. For a closing hour of 24, closing is 23:59:59, and the slot 23:30-00:00 still
    // fits.
    for (QDateTime t = from; t.addSecs(kSlotSecs) <= last; t = t.addSecs(kSlotSecs))
        rows.append(slotText(t, tomorrow));
}

} // namespace

SMChooseArriveTimeView::SMChooseArriveTimeView(QWidget* parent)
    : WindowOverlay(Style::SlideFromBottom, parent), m_timePickerView(new PickerView),
      m_confirmButton(new QPushButton(QStringLiteral("确定"))), m_topView(new QPushButton(this)) {
    setObjectName(QStringLiteral("SMChooseArriveTimeView"));
    setDimAlpha(0.5);
    setDeletesOnHide(false);
    m_topView->setObjectName(QStringLiteral("topView"));
    m_timePickerView->setObjectName(QStringLiteral("timePickerView"));
    PickerSheet::layOut(*this, m_topView, m_confirmButton, m_timePickerView, kContentHeight, kRowHeight);
    connect(m_topView, &QPushButton::clicked, this, &SMChooseArriveTimeView::hide);
    connect(m_confirmButton, &QPushButton::clicked, this, &SMChooseArriveTimeView::selectedTimeClick);
}

QStringList SMChooseArriveTimeView::timeRows(int type, const QString& startTime, const QString& endTime,
                                             const QDateTime& now) {
    QString start = startTime;
    QString end = endTime;
    // A missing time makes both ends midnight, an empty window in which no slot fits.
    if (start.isEmpty() || end.isEmpty())
        start = end = QStringLiteral("00:00");
    const int hoursAhead = type == 0 ? 0 : 3;
    const bool open = OpeningHours::isOnSaleTime(start, end, now, hoursAhead);
    const int hour = now.time().hour() + hoursAhead;
    const int minute = now.time().minute();
    const int endHour = OpeningHours::hourOf(end);

    const QDateTime midnight(now.date(), QTime(0, 0));
    // Times are built by adding seconds to midnight, so an hour of 24 or more lands on the next
    // day.
    auto at = [&midnight](int h, int m) { return midnight.addSecs(qint64(h) * 3600 + qint64(m) * 60); };
    const QDateTime opening = at(OpeningHours::hourOf(start), OpeningHours::minuteOf(start));
    const QDateTime closing =
        endHour == 24 ? QDateTime(now.date(), QTime(23, 59, 59)) : at(endHour, OpeningHours::minuteOf(end));

    QStringList rows;
    if (open)
        rows.append(type == 0 ? QStringLiteral("立即送达") : QStringLiteral("三小时后送达"));

    // While the shop delivers, today's slots start at the next half hour. An hour past 23 is a time
    // of tomorrow, after any closing time, so a shop that closes at 24 has nothing left today rather
    // than offering this morning's slots again.
    QDateTime first = opening;
    if (open)
        first = at(minute > 30 ? hour + 1 : hour, 30);
    appendSlots(rows, first, closing, !open && hour >= endHour);

    // Tomorrow's full list follows unless today's pass already produced it. Take a shop open
    // 08:00–20:00 with type 0. At 07:00, today's slots from 08:00 come first and tomorrow's
    // follow. At 21:00 the shop is closed and past its closing hour, so the first pass has already
    // labelled every slot as tomorrow and nothing more is added.
    if (rows.isEmpty() || !rows.first().startsWith(QStringLiteral("明日")))
        appendSlots(rows, opening, closing, true);
    return rows;
}

void SMChooseArriveTimeView::loadTimeData() {
    const QString start = sendShop ? sendShop->startTime : QString();
    const QString end = sendShop ? sendShop->endTime : QString();
    // A missing shop passes empty times, which timeRows treats as an empty window; reading
    // OpeningHours::now() lets a test clock decide the rows.
    m_timeDataArr = timeRows(type, start, end, OpeningHours::now());
}

void SMChooseArriveTimeView::show() {
    loadTimeData();
    m_timePickerView->setDelegate(this);
    m_timePickerView->setDataSource(this);
    m_timePickerView->reloadAllComponents();
    // value(0) gives an empty text when there are no rows, and the confirm button then refuses it.
    m_selectedTime = m_timeDataArr.value(0);
    if (!m_timeDataArr.isEmpty()) {
        m_timePickerView->selectRow(0, 0, false);
        colourRow(0);
    }
    showInWindow();
}

void SMChooseArriveTimeView::hide() {
    dismiss();
}

void SMChooseArriveTimeView::selectedTimeClick() {
    // Taps while the sheet is moving or already gone are ignored, so one sheet cannot confirm
    // twice.
    if (isAnimating() || !isShown())
        return;
    if (m_selectedTime.isEmpty()) {
        VLProgressHUD::showFailureText(QStringLiteral("你还没有选择时间"));
        return;
    }
    // The sheet is dismissed before the callback runs; it is not deleted on hide, so it can be
    // shown again.
    dismiss();
    if (block)
        block(m_selectedTime);
}

int SMChooseArriveTimeView::numberOfComponents(PickerView&) {
    return 1;
}

int SMChooseArriveTimeView::numberOfRows(PickerView&, int) {
    return int(m_timeDataArr.size());
}

int SMChooseArriveTimeView::rowHeightForComponent(PickerView&, int) {
    return kRowHeight;
}

QWidget* SMChooseArriveTimeView::viewForRow(PickerView&, int row, int, QWidget*) {
    // Always a new grey label, so a row once chosen is grey again when the wheel builds it anew.
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(0, 0, Window::kWidth, kRowHeight);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    PickerSheet::setRowColour(label, row == m_timePickerView->selectedRowInComponent(0) ? kChosenColour
                                                                                        : kRowColour);
    label->setText(m_timeDataArr.value(row));
    return label;
}

void SMChooseArriveTimeView::didSelectRow(PickerView&, int row, int) {
    if (row < 0 || row >= m_timeDataArr.size())
        return;
    // The previously chosen row is found by its text in the current rows.
    const int before = int(m_timeDataArr.indexOf(m_selectedTime));
    PickerSheet::setRowColour(m_timePickerView->viewForRow(before, 0), kRowColour);
    colourRow(row);
    m_selectedTime = m_timeDataArr.at(row);
}

void SMChooseArriveTimeView::colourRow(int row) {
    PickerSheet::setRowColour(m_timePickerView->viewForRow(row, 0), kChosenColour);
}
