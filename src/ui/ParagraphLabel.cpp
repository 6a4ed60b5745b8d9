/*
 * Keeps the text in a margin-free document that the widget paints itself. Each change of text,
 * spacing or font applies one block format, centred with the spacing as extra leading, to the
 * whole document; a colour change only repaints. The wrapping width follows the widget's width at
 * every paint.
 */
#include "ui/ParagraphLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

ParagraphLabel::ParagraphLabel(QWidget* parent) : QWidget(parent) {
    m_document.setDocumentMargin(0);
    m_document.setDefaultFont(font());
}

void ParagraphLabel::setText(const QString& text) {
    m_document.setPlainText(text);
    format();
}

void ParagraphLabel::setLineSpacing(double spacing) {
    m_lineSpacing = spacing;
    format();
}

void ParagraphLabel::setTextColor(const QColor& color) {
    m_textColor = color;
    update();
}

void ParagraphLabel::sizeToFitWidth(int width) {
    m_document.setTextWidth(width);
    // The document height is rounded up so that the last line is not clipped; the width stays as
    // given.
    resize(width, static_cast<int>(std::ceil(m_document.size().height())));
}

void ParagraphLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Set again on each paint, so a label resized after sizeToFitWidth wraps at its present width.
    m_document.setTextWidth(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, m_textColor);
    m_document.documentLayout()->draw(&painter, context);
}

void ParagraphLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_document.setDefaultFont(font());
        format();
    }
    QWidget::changeEvent(event);
}

void ParagraphLabel::format() {
    QTextCursor cursor(&m_document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    // LineDistanceHeight adds the spacing in pixels between lines; 0 keeps the font's own line
    // height.
    block.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    update();
}
