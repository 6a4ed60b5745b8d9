#include "ui/RoundImageView.h"

#include "platform/ImageLoader.h"

#include <QPainter>
#include <QPainterPath>

RoundImageView::RoundImageView(int cornerRadius, QWidget* parent)
    : QLabel(parent), m_cornerRadius(cornerRadius) {
    setScaledContents(true);
    // It paints its whole picture over its size: a portrait of many megapixels is held at that size.
    ImageLoader::setStretchesPicture(this);
}

void RoundImageView::paintEvent(QPaintEvent*) {
    const QPixmap picture = pixmap();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(rect(), picture);
}
