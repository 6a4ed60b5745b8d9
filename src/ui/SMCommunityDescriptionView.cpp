/*
 * Builds a scroll area whose page holds one word-wrapped notice label, with a close button that is
 * a child of the area itself and floats near its bottom edge above the scrolling page. layOut
 * sizes the label from the notice font's measurement of the text. If the text fits, the page fills
 * the viewport and the label is centred; otherwise the page is made taller than the viewport so
 * the text scrolls from the top. layOut runs from the constructor and on every resize, and a click
 * on the button detaches and deletes the view.
 */
#include "ui/SMCommunityDescriptionView.h"

#include "platform/Images.h"
#include "platform/Window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kSideMargin = 20;
// The close button stands this far above the bottom edge (its centre), and a scrolling notice
// keeps clear of it.
constexpr int kCloseCentreFromBottom = 40;
constexpr int kCloseWidth = 80;
constexpr int kCloseHeight = 30;

QFont noticeFont() {
    QFont font;
    font.setPixelSize(14);
    return font;
}

} // namespace

SMCommunityDescriptionView::SMCommunityDescriptionView(const QRect& frame, const QString& content,
                                                       QWidget* parent)
    : QScrollArea(parent), m_page(new QWidget), m_descriptionLabel(new QLabel(m_page)),
      m_closeButton(new QPushButton(this)) {
    setGeometry(frame);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable: layOut sets the page's size itself, and that size is what makes a tall notice
    // scroll.
    setWidgetResizable(false);
    setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: white; }");

    m_descriptionLabel->setObjectName("descriptionLabel");
    m_descriptionLabel->setTextFormat(Qt::PlainText);
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setFont(noticeFont());
    m_descriptionLabel->setText(content);
    m_descriptionLabel->setStyleSheet("color: #333333;");
    setWidget(m_page);

    // The close button stays over the page while the notice scrolls under it.
    m_closeButton->setObjectName("closeButton");
    m_closeButton->setFlat(true);
    m_closeButton->setStyleSheet("QPushButton { border: none; background: transparent; }");
    m_closeButton->setIcon(QIcon(imageNamed("page_guanbi")));
    m_closeButton->setIconSize(QSize(kCloseHeight, kCloseHeight));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    connect(m_closeButton, &QPushButton::clicked, this, &SMCommunityDescriptionView::closeTheView);
    layOut();
}

void SMCommunityDescriptionView::closeTheView() {
    hide();
    setParent(nullptr);
    deleteLater();
}

void SMCommunityDescriptionView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layOut();
}

void SMCommunityDescriptionView::layOut() {
    // Measured at the window width less both margins, not at the viewport width; 20000 only bounds
    // the height the wrap may take.
    const QRect measured = QFontMetrics(noticeFont())
                               .boundingRect(QRect(0, 0, Window::kWidth - 2 * kSideMargin, 20000),
                                             Qt::TextWordWrap, m_descriptionLabel->text());
    const int labelWidth = measured.width() + 1;
    const int labelHeight = measured.height();
    const int pageWidth = viewport()->width();
    const int pageHeight = viewport()->height();
    // Example: a view 800 high puts the button's top at 800 - 40 - 15 = 745, so the button spans
    // 745 to 775.
    const int closeTop = height() - kCloseCentreFromBottom - kCloseHeight / 2;
    m_closeButton->setGeometry(width() / 2 - kCloseWidth / 2, closeTop, kCloseWidth, kCloseHeight);
    m_closeButton->raise();

    const int left = (pageWidth - labelWidth) / 2;
    if (labelHeight <= pageHeight) {
        m_page->resize(pageWidth, pageHeight);
        m_descriptionLabel->setGeometry(left, (pageHeight - labelHeight) / 2, labelWidth, labelHeight);
        return;
    }
    // Too tall for the page: start at the top and leave room to scroll the end above the button.
    const int top = kSideMargin;
    m_descriptionLabel->setGeometry(left, top, labelWidth, labelHeight);
    // In that 800-high view the page ends 20 + 55 + 20 past the text's bottom, so the last line
    // can scroll up above the button.
    m_page->resize(pageWidth, top + labelHeight + (height() - closeTop) + kSideMargin);
}
