#include "member/RegionPickerSheet.h"

#include "platform/PickerView.h"
#include "platform/Window.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kRowColour = QStringLiteral("#747474");
const QString kChosenColour = QStringLiteral("#1A9EF2");

void setLabelColour(QWidget* view, const QString& hex) {
    if (auto* label = qobject_cast<QLabel*>(view)) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colorWithHexString(hex, 1.0));
        label->setPalette(palette);
    }
}

} // namespace

RegionPickerSheet::RegionPickerSheet(const QString& name, const QString& topName, const QString& contentName,
                                     const QString& pickerName)
    : WindowOverlay(Style::SlideFromBottom), m_topView(new QPushButton(this)),
      m_confirmButton(new QPushButton(QStringLiteral("确定"))), m_pickerView(new PickerView) {
    setObjectName(name);
    setShowDuration(kSlideMs);
    setHideDuration(kSlideMs);
    resize(Window::kWidth, Window::kHeight);

    m_topView->setObjectName(topName);
    m_topView->setFlat(true);
    m_topView->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    m_topView->setGeometry(0, 0, Window::kWidth, Window::kHeight - kContentHeight);
    connect(m_topView, &QPushButton::clicked, this, &RegionPickerSheet::chooseCityTopTapGesture);

    QWidget* content = contentView();
    content->setObjectName(contentName);
    content->setAutoFillBackground(true);
    QPalette white = content->palette();
    white.setColor(QPalette::Window, Qt::white);
    content->setPalette(white);
    setContentGeometry(QRect(0, Window::kHeight - kContentHeight, Window::kWidth, kContentHeight));

    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setFlat(true);
    m_confirmButton->setFixedHeight(39);
    m_confirmButton->setStyleSheet(QStringLiteral("color: #1A9EF2; font-size: 16px; border: none;"));
    connect(m_confirmButton, &QPushButton::clicked, this, &RegionPickerSheet::confirmButtonClick);

    auto* lineView = new QWidget;
    lineView->setObjectName(QStringLiteral("lineView"));
    lineView->setFixedHeight(1);
    lineView->setStyleSheet(QStringLiteral("background: #dddddd;"));

    m_pickerView->setObjectName(pickerName);
    m_pickerView->setRowHeight(kRowHeight);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 10, 0);
    bar->addStretch();
    bar->addWidget(m_confirmButton);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(lineView);
    layout->addWidget(m_pickerView, 1);
}

void RegionPickerSheet::attachWheels() {
    m_pickerView->setDelegate(this);
    m_pickerView->setDataSource(this);
}

void RegionPickerSheet::show() {
    QPointer<RegionPickerSheet> self(this);
    showInWindow([self] {
        if (!self)
            return;
        for (int component = 0; component < self->m_pickerView->numberOfComponents(); ++component)
            if (self->m_pickerView->numberOfRowsInComponent(component) > 0)
                self->selectAndColourRow(0, component);
    });
}

void RegionPickerSheet::confirmButtonClick() {
    if (m_closing)
        return;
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
    setLabelColour(label, kRowColour);
    label->setText(rowTitle(row, component));
    return label;
}

void RegionPickerSheet::didSelectRow(PickerView&, int row, int component) {
    colourRow(row, component);
    rowSelected(row, component);
}

void RegionPickerSheet::selectAndColourRow(int row, int component) {
    m_pickerView->selectRow(row, component, false);
    colourRow(row, component);
}

void RegionPickerSheet::colourRow(int row, int component) {
    setLabelColour(m_pickerView->viewForRow(row, component), kChosenColour);
}
