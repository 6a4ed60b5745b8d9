/*
 * A dimmed full-window overlay with two panels built on first use: a one-wheel date picker and a
 * two-wheel hour and minute picker. This object is both pickers' data source and delegate, and it
 * tells them apart by pointer. showPanel moves the overlay onto the application window, hides the
 * other panel and centres the chosen one. Turning a wheel updates the current*String fields; Save
 * copies them into dateStr or timeStr, calls dBlock or tBlock and hides the overlay, while Cancel
 * only hides it.
 */
#include "services/ChooseDateAndTimeTipMessageView.h"

#include "platform/Application.h"
#include "platform/PickerView.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The colour of the selected row and of the Save button.
const QString kSelectedColor = QStringLiteral("#1a9ef2");
const QString kRowColor = QStringLiteral("#b5b8be");
// Values for the pickers' "tag" property.
constexpr int kDateTag = 1;
constexpr int kTimeTag = 2;

QWidget* hairline(QWidget* parent, const QRect& rect) {
    auto* line = new QWidget(parent);
    line->setGeometry(rect);
    fillBackground(line, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    return line;
}

QPushButton* panelButton(const QString& name, const QString& title, const QString& color, int x,
                         QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    // Buttons sit 182 pixels down, just under the lower hairline at 181, each 124 pixels wide.
    button->setGeometry(x, 182, 124, 52);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                         "font-size: 16px; color: %1; }")
                              .arg(color));
    return button;
}

void colourRow(QWidget* row, bool selected) {
    row->setStyleSheet(QStringLiteral("background: transparent; font-size: 20px; color: %1;")
                           .arg(selected ? kSelectedColor : kRowColor));
}

} // namespace

// The overlay starts hidden; it only shows through showPanel.
ChooseDateAndTimeTipMessageView::ChooseDateAndTimeTipMessageView(const QRect& frame, const QDateTime& now,
                                                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chooseDateAndTimeTipView"));
    setGeometry(frame);
    loadDateTime(now);
    // The current choices start at each list's first row, matching the wheels' initial position.
    // value(0) returns an empty string instead of failing if a list is empty.
    currentDateString = dateArr.value(0);
    currentHourString = hourArr.value(0);
    currentMinuteString = minuteArr.value(0);
    hide();
}

// The lists are appended to, so this relies on being called only once, from the constructor.
void ChooseDateAndTimeTipMessageView::loadDateTime(const QDateTime& now) {
    for (int day = 0; day < kDays; ++day)
        dateArr << now.addSecs(qint64(day) * 86400).toString(QStringLiteral("yyyy-MM-dd"));
    for (int hour = 8; hour <= 20; ++hour)
        hourArr << QStringLiteral("%1时").arg(hour, 2, 10, QLatin1Char('0'));
    // Only the full and half hour can be picked.
    minuteArr << QStringLiteral("00分") << QStringLiteral("30分");
}

void ChooseDateAndTimeTipMessageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at alpha 128 dims everything beneath the overlay by half.
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

QWidget* ChooseDateAndTimeTipMessageView::makePanel(const QString& name, const QString& title,
                                                    const QString& titleColor, PickerView* picker,
                                                    void (ChooseDateAndTimeTipMessageView::*save)()) {
    auto* panel = new QWidget(this);
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 4px; }").arg(name));
    panel->resize(kPanelWidth, kPanelHeight);

    auto* titleLabel = new QLabel(title, panel);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setAlignment(Qt::AlignCenter);
    // The 64-pixel title is centred on x 125, the same line as the vertical hairline between the
    // two buttons.
    titleLabel->setGeometry(125 - 32, 0, 64, 50);
    titleLabel->setStyleSheet(titleColor.isEmpty()
                                  ? QStringLiteral("font-size: 16px;")
                                  : QStringLiteral("font-size: 16px; color: %1;").arg(titleColor));
    // The panel's layout from the top: title 0–50, hairline at 49, picker 50–180, hairline at 181,
    // then buttons split by a vertical hairline at x 125.
    hairline(panel, QRect(0, 49, kPanelWidth, 1));

    picker->setParent(panel);
    picker->setGeometry(0, 50, kPanelWidth, 130);
    // This object answers both pickers' questions, so every data source and delegate method checks
    // which picker is asking.
    picker->setDataSource(this);
    picker->setDelegate(this);

    hairline(panel, QRect(0, 181, kPanelWidth, 1));
    hairline(panel, QRect(125, 181, 1, 55));
    auto* cancel = panelButton(QStringLiteral("cancelButton"), QStringLiteral("取消"),
                               QStringLiteral("#dddddd"), 0, panel);
    auto* saveButton =
        panelButton(QStringLiteral("saveButton"), QStringLiteral("保存"), kSelectedColor, 126, panel);
    connect(cancel, &QPushButton::clicked, this, &ChooseDateAndTimeTipMessageView::cancleSave);
    // The save member passed in decides whether Save stores the date or the time.
    connect(saveButton, &QPushButton::clicked, this, save);
    panel->hide();
    return panel;
}

QWidget* ChooseDateAndTimeTipMessageView::chooseDateView() {
    // The panel and its picker are built once and reused on every later call.
    if (!m_chooseDateView) {
        m_datePicker = new PickerView;
        m_datePicker->setObjectName(QStringLiteral("datePicker"));
        m_datePicker->setProperty("tag", kDateTag);
        m_chooseDateView =
            makePanel(QStringLiteral("chooseDateView"), QStringLiteral("选择日期"), QStringLiteral("#747474"),
                      m_datePicker, &ChooseDateAndTimeTipMessageView::saveDate);
        // This puts the date wheel on row 0, which matches the currentDateString set in the
        // constructor.
        m_datePicker->selectRow(0, 0, false);
    }
    return m_chooseDateView;
}

QWidget* ChooseDateAndTimeTipMessageView::chooseTimeView() {
    if (!m_chooseTimeView) {
        m_timePicker = new PickerView;
        m_timePicker->setObjectName(QStringLiteral("timePicker"));
        m_timePicker->setProperty("tag", kTimeTag);
        m_chooseTimeView = makePanel(QStringLiteral("chooseTimeView"), QStringLiteral("选择时间"), QString(),
                                     m_timePicker, &ChooseDateAndTimeTipMessageView::saveTime);
    }
    return m_chooseTimeView;
}

void ChooseDateAndTimeTipMessageView::showPanel(QWidget* panel) {
    if (!panel)
        return;
    Window* window = Application::sharedApplication().window();
    // The overlay is moved onto the application window, so it covers the whole window whatever it
    // was created under.
    if (window && parentWidget() != window)
        setParent(window);
    if (window)
        setGeometry(window->rect());
    // Only one panel is visible at a time; the other panel is hidden if it exists.
    for (QWidget* other : {m_chooseDateView, m_chooseTimeView})
        if (other && other != panel)
            other->hide();
    // The panel is centred in the overlay's current size, which matches the window's after the
    // setGeometry above.
    panel->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
    panel->show();
    panel->raise();
    show();
    raise();
}

void ChooseDateAndTimeTipMessageView::dismissOverlay() {
    hide();
}

void ChooseDateAndTimeTipMessageView::saveDate() {
    dateStr = currentDateString;
    if (dBlock)
        dBlock(dateStr);
    dismissOverlay();
}

void ChooseDateAndTimeTipMessageView::saveTime() {
    // Hour and minute are joined as shown, for example "08时" and "30分" give "08时30分".
    timeStr = currentHourString + currentMinuteString;
    if (tBlock)
        tBlock(timeStr);
    dismissOverlay();
}

void ChooseDateAndTimeTipMessageView::cancleSave() {
    dismissOverlay();
}

// Any picker other than the date picker is treated as the time picker: component 0 is hours, and
// anything else is minutes.
const QStringList& ChooseDateAndTimeTipMessageView::rowsOf(PickerView& pickerView, int component) const {
    if (&pickerView == m_datePicker)
        return dateArr;
    return component == 0 ? hourArr : minuteArr;
}

int ChooseDateAndTimeTipMessageView::numberOfComponents(PickerView& pickerView) {
    // The date picker has one wheel and the time picker two, hour and minute.
    return &pickerView == m_datePicker ? 1 : 2;
}

int ChooseDateAndTimeTipMessageView::numberOfRows(PickerView& pickerView, int component) {
    return static_cast<int>(rowsOf(pickerView, component).size());
}

int ChooseDateAndTimeTipMessageView::widthForComponent(PickerView& pickerView, int) {
    // Date wheels are 150 pixels wide; hour and minute wheels are 50 each.
    return &pickerView == m_datePicker ? 150 : 50;
}

int ChooseDateAndTimeTipMessageView::rowHeightForComponent(PickerView&, int) {
    return 32;
}

QWidget* ChooseDateAndTimeTipMessageView::viewForRow(PickerView& pickerView, int row, int component,
                                                     QWidget* reusingView) {
    // A reused view that is not a QLabel is replaced by a new label.
    auto* label = qobject_cast<QLabel*>(reusingView);
    if (!label) {
        label = new QLabel;
        label->setAlignment(Qt::AlignCenter);
    }
    // value() gives an empty text for a row outside the list.
    label->setText(rowsOf(pickerView, component).value(row));
    // Until the wheel has been turned its first row is the choice.
    const int selected = pickerView.selectedRowInComponent(component);
    colourRow(label, row == (selected < 0 ? 0 : selected));
    return label;
}

void ChooseDateAndTimeTipMessageView::recolourRows(PickerView& pickerView, int component) {
    // Every row view the picker currently has is recoloured, so only the newly selected row is
    // highlighted.
    const int selected = pickerView.selectedRowInComponent(component);
    for (int row = 0; row < numberOfRows(pickerView, component); ++row)
        if (QWidget* view = pickerView.viewForRow(row, component))
            colourRow(view, row == selected);
}

void ChooseDateAndTimeTipMessageView::didSelectRow(PickerView& pickerView, int row, int component) {
    // The choice is stored as the row's display text, so a later Save hands that text on
    // unchanged.
    const QString value = rowsOf(pickerView, component).value(row);
    if (&pickerView == m_datePicker)
        currentDateString = value;
    else if (component == 0)
        currentHourString = value;
    else
        currentMinuteString = value;
    // Only the component that turned is recoloured; the other wheel's highlight stays as it was.
    recolourRows(pickerView, component);
}
