#include "platform/RefreshControl.h"

#include "platform/ScrollView.h"

#include <QLabel>
#include <QResizeEvent>

RefreshControl::RefreshControl(std::function<void()> refreshingBlock, const QString& objectName,
                               QWidget* parent)
    : QWidget(parent), m_refreshingBlock(std::move(refreshingBlock)), m_label(new QLabel(this)) {
    setObjectName(objectName);
    m_label->setObjectName(QStringLiteral("refreshStateLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    QFont font = m_label->font();
    font.setPixelSize(14);
    font.setBold(true);
    m_label->setFont(font);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x74, 0x74, 0x74));
    m_label->setPalette(palette);
}

// The label fills the control by hand rather than by a layout: a layout measures the text when
// the control is shown, and a header shown above the content would load its bold font for the
// first frame of every list, though nobody sees it before pulling.
void RefreshControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_label->setGeometry(QRect(QPoint(0, 0), event->size()));
}

QString RefreshControl::stateText() const {
    return m_label->text();
}

void RefreshControl::setStateText(const QString& text) {
    m_label->setText(text);
}

void RefreshControl::runRefreshingBlock() {
    if (m_refreshingBlock)
        m_refreshingBlock();
}

ScrollView* RefreshControl::scrollView() const {
    return m_scrollView;
}
