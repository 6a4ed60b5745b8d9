/*
 * Helpers for labels and views placed by fixed geometry: a factory that names, places and sizes
 * the font of a plain-text label, one-line elision, a text colour and an opaque fill. Set a
 * label's geometry before eliding its text, because the cut reads the label's contents width.
 */
#include "ui/PlainLabel.h"

#include "ui/TextCut.h"

#include <QLabel>

QLabel* plainLabel(const QString& objectName, QWidget* parent, const QRect& frame, int pixelSize, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void setElidedText(QLabel* label, const QString& text) {
    // The text is cut once, against the current contents width; a later resize does not cut it
    // again.
    label->setText(TextCut::elidedToWidth(text, label->fontMetrics(), label->contentsRect().width()));
}

void setLabelTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

void fillBackground(QWidget* view, const QColor& color) {
    view->setAutoFillBackground(true);
    // Said outright: inside a scroll view a widget would take the view's Base role and fill white.
    view->setBackgroundRole(QPalette::Window);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
}
