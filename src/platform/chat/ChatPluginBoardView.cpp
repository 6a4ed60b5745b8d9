/*
 * Lays out the extra board's buttons in a grid of four 64-pixel squares per line. Each button
 * reports its own tag through itemClicked. Items are kept in insertion order, and the grid is laid
 * out again on every add, removal and resize.
 */
#include "platform/chat/ChatPluginBoardView.h"

#include <QToolButton>

namespace {

constexpr int kItemSide = 64;
constexpr int kItemsPerLine = 4;

} // namespace

ChatPluginBoardView::ChatPluginBoardView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pluginBoardView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("ChatPluginBoardView { background: #f4f4f6; border-top: 1px solid #dddddd; }"
                       "QToolButton { background: white; border: 1px solid #dddddd; border-radius: 8px;"
                       " color: #666666; font-size: 13px; }"));
    addItem(Album, QStringLiteral("照片"), QStringLiteral("albumItem"));
    addItem(Camera, QStringLiteral("拍摄"), QStringLiteral("cameraItem"));
    addItem(Location, QStringLiteral("位置"), QStringLiteral("locationItem"));
}

void ChatPluginBoardView::addItem(int tag, const QString& title, const QString& objectName) {
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(title);
    // The tag is captured by value, so a click still reports the right tag after earlier items are
    // removed and indices shift.
    connect(button, &QToolButton::clicked, this, [this, tag] { emit itemClicked(tag); });
    m_items.emplace_back(tag, button);
    layoutItems();
}

QToolButton* ChatPluginBoardView::itemAt(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index].second : nullptr;
}

int ChatPluginBoardView::tagAt(int index) const {
    return index >= 0 && index < itemCount() ? m_items[index].first : -1;
}

void ChatPluginBoardView::removeItemAt(int index) {
    if (index < 0 || index >= itemCount())
        return;
    // The button is deleted before its entry is erased. The following layout moves later items
    // into the freed place.
    delete m_items[index].second;
    m_items.erase(m_items.begin() + index);
    layoutItems();
}

void ChatPluginBoardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutItems();
}

void ChatPluginBoardView::layoutItems() {
    // The gaps are spread evenly among and around the four columns. At width 375: (375 − 256) / 5
    // = 23, giving columns at x 23, 110, 197 and 284. A second line starts 80 pixels lower, at y
    // 100.
    const int gap = (width() - kItemsPerLine * kItemSide) / (kItemsPerLine + 1);
    for (int i = 0; i < itemCount(); ++i) {
        const int column = i % kItemsPerLine;
        const int line = i / kItemsPerLine;
        m_items[i].second->setGeometry(gap + column * (kItemSide + gap), 20 + line * (kItemSide + 16),
                                       kItemSide, kItemSide);
    }
}
