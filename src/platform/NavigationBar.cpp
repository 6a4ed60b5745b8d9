/*
 * Draws the navigation bar and shows whatever a NavigationItem describes: a flat background, a
 * title label (or the item's own title widget), and left, right and back buttons (or the item's
 * own widgets in their place). setItem follows the item's changed signal, so each change runs
 * refresh. refresh hands back any borrowed widgets, hides everything, shows only what the item
 * asks for, and then calls layoutRow to place it. layoutRow also runs on every resize and whenever
 * the back picture changes. Buttons draw only their label, dimmed while held down.
 */
#include "platform/NavigationBar.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
// With a 64-pixel bar and the row starting 20 down, the row is 44 pixels high.
constexpr int kRowHeight = NavigationBar::kHeight - NavigationBar::kRowTop;
constexpr int kSideMargin = 8;
constexpr int kMinButtonWidth = 44;
constexpr int kButtonFontPixels = 16;
constexpr qreal kPressedOpacity = 0.4;

// A bar button is only its title or picture on the bar's colour, as on a phone. The desktop
// style would raise a light panel under the pointer, and on a dark bar the light title on it
// can no longer be read; a press dims the button instead.
class BarButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Clearing these states stops the style from drawing a hover panel, a sunken or checked
        // look, or a focus frame. Only the label is drawn, with CE_ToolButtonLabel.
        option.state &=
            ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus);
        if (isDown())
            painter.setOpacity(kPressedOpacity);
        painter.drawControl(QStyle::CE_ToolButtonLabel, option);
    }
};

// Every button starts hidden, with no keyboard focus and text only. refresh and placeButton decide
// which ones show.
QToolButton* makeButton(QWidget* parent, const QString& name) {
    auto* button = new BarButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    QFont font = button->font();
    font.setPixelSize(kButtonFontPixels);
    button->setFont(font);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->hide();
    return button;
}
} // namespace

NavigationBar::NavigationBar(QWidget* parent)
    : QWidget(parent), m_titleLabel(new QLabel(this)), m_leftButton(makeButton(this, "leftBarButton")),
      m_rightButton(makeButton(this, "rightBarButton")), m_backButton(makeButton(this, "backBarButton")) {
    setObjectName(QStringLiteral("navigationBar"));
    m_titleLabel->setObjectName(QStringLiteral("navigationTitle"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_titleLabel->font();
    font.setPixelSize(17);
    font.setBold(true);
    m_titleLabel->setFont(font);
    // Placed by layoutRow() whenever the bar changes. Never placed, a label is sized to its text
    // when first shown, which loads its font: on the home tab, whose title is a view of its own,
    // that was a font the start loaded for nothing.
    m_titleLabel->setGeometry(0, kRowTop, 0, kRowHeight);
    m_backButton->setText(QStringLiteral("‹"));
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (m_backAction)
            m_backAction();
    });
    // The bar button item is looked up at click time, so an action changed through the item works
    // without reconnecting. Nothing happens when there is no item or the item has no action.
    for (auto* button : {m_leftButton, m_rightButton}) {
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (!m_item)
                return;
            const auto item =
                button == m_leftButton ? m_item->leftBarButtonItem() : m_item->rightBarButtonItem();
            if (item && item->action)
                item->action();
        });
    }
    // This width holds only until the parent resizes the bar; resizeEvent then lays the row out
    // again.
    resize(375, kHeight);
    // Pushes the default title colour into every child's palette.
    setTitleColor(m_titleColor);
}

void NavigationBar::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

// WindowText colours the label and ButtonText colours the tool buttons, so both are set on every
// widget.
void NavigationBar::setTitleColor(const QColor& color) {
    m_titleColor = color;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_titleLabel, m_leftButton, m_rightButton, m_backButton}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, color);
        pal.setColor(QPalette::ButtonText, color);
        w->setPalette(pal);
    }
}

void NavigationBar::setBackImage(const QPixmap& image) {
    // The icon is sized by the device-independent size, so a 48x48 pixmap at device pixel ratio 2
    // shows at 24x24.
    m_backButton->setIcon(image.isNull() ? QIcon() : QIcon(image));
    if (!image.isNull())
        m_backButton->setIconSize(image.deviceIndependentSize().toSize());
    m_backButton->setToolButtonStyle(image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    layoutRow();
}

void NavigationBar::setItem(NavigationItem* item, std::function<void()> backAction) {
    // The old connection goes first, and releaseCustomViews runs before m_item changes, so
    // borrowed widgets return to the parent of the old item, not the new one.
    if (m_itemConnection)
        disconnect(m_itemConnection);
    releaseCustomViews();
    m_item = item;
    m_backAction = std::move(backAction);
    if (item)
        m_itemConnection = connect(item, &NavigationItem::changed, this, &NavigationBar::refresh);
    refresh();
}

void NavigationBar::releaseCustomViews() {
    // A bar only borrows a screen's widgets: they go back to the screen that owns the item.
    QWidget* owner = m_item ? qobject_cast<QWidget*>(m_item->parent()) : nullptr;
    // Only widgets still parented to the bar are hidden and given back; one its screen has already
    // taken back is left alone. All three pointers are cleared either way.
    for (auto* view : {&m_leftCustom, &m_rightCustom, &m_titleView}) {
        if (*view && (*view)->parentWidget() == this) {
            (*view)->hide();
            // Without its screen it stays with the bar, hidden, rather than float free.
            if (owner)
                (*view)->setParent(owner);
        }
        *view = nullptr;
    }
}

void NavigationBar::placeButton(QToolButton* button, const std::optional<BarButtonItem>& item, bool left) {
    QPointer<QWidget>& custom = left ? m_leftCustom : m_rightCustom;
    button->hide();
    if (!item || item->isEmpty())
        return;
    // A custom view takes the place of the tool button, which stays hidden. Otherwise a picture,
    // when there is one, is drawn instead of the title.
    if (item->customView) {
        custom = item->customView;
        custom->setParent(this);
        custom->show();
        return;
    }
    button->setText(item->title);
    button->setIcon(item->image.isNull() ? QIcon() : QIcon(item->image));
    if (!item->image.isNull())
        button->setIconSize(item->image.deviceIndependentSize().toSize());
    button->setToolButtonStyle(item->image.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    button->show();
}

void NavigationBar::refresh() {
    releaseCustomViews();
    m_backButton->hide();
    m_leftButton->hide();
    m_rightButton->hide();
    m_titleLabel->clear();
    if (!m_item) {
        layoutRow();
        return;
    }
    const auto left = m_item->leftBarButtonItem();
    // A non-empty left item wins over the back button. The back button shows only when there is a
    // back action and the item does not hide it.
    if (left && !left->isEmpty())
        placeButton(m_leftButton, left, true);
    else if (m_backAction && !m_item->hidesBackButton())
        m_backButton->show();
    placeButton(m_rightButton, m_item->rightBarButtonItem(), false);
    // A title widget replaces the label, which stays hidden but empty.
    if (m_item->titleView()) {
        m_titleView = m_item->titleView();
        m_titleView->setParent(this);
        m_titleView->show();
        m_titleLabel->hide();
    } else {
        m_titleLabel->setText(m_item->title());
        m_titleLabel->show();
    }
    layoutRow();
}

void NavigationBar::layoutRow() {
    // Tool buttons get at least 44 pixels of width and the full row height. Custom widgets keep
    // their own size instead.
    auto sizeOf = [](QWidget* w) {
        const QSize hint = w->sizeHint();
        return QSize(std::max(kMinButtonWidth, hint.width()), kRowHeight);
    };
    int leftEdge = kSideMargin;
    // Every left widget starts at the side margin, and leftEdge ends up at the right side of the
    // widest. For example, a back button whose hint is 20 wide becomes 44 wide, giving leftEdge =
    // 52.
    for (QWidget* w : std::initializer_list<QWidget*>{m_leftButton, m_backButton, m_leftCustom.data()}) {
        if (w && w->isVisibleTo(this)) {
            const QSize s = w == m_leftCustom ? w->size() : sizeOf(w);
            w->setGeometry(kSideMargin, kRowTop + (kRowHeight - s.height()) / 2, s.width(), s.height());
            leftEdge = std::max(leftEdge, kSideMargin + s.width());
        }
    }
    int rightEdge = width() - kSideMargin;
    for (QWidget* w : std::initializer_list<QWidget*>{m_rightButton, m_rightCustom.data()}) {
        if (w && w->isVisibleTo(this)) {
            const QSize s = w == m_rightCustom ? w->size() : sizeOf(w);
            w->setGeometry(width() - kSideMargin - s.width(), kRowTop + (kRowHeight - s.height()) / 2,
                           s.width(), s.height());
            rightEdge = std::min(rightEdge, width() - kSideMargin - s.width());
        }
    }
    // The title stays centred on the bar, as wide as the wider side leaves room for.
    const int side = std::max(leftEdge, width() - rightEdge);
    m_titleLabel->setGeometry(side, kRowTop, std::max(0, width() - 2 * side), kRowHeight);
    if (m_titleView) {
        const QSize s = m_titleView->size();
        // A title widget keeps its own size and is centred on the whole bar, whatever the sides
        // take.
        m_titleView->move((width() - s.width()) / 2, kRowTop + (kRowHeight - s.height()) / 2);
    }
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Only the background is painted; the child widgets draw themselves on top.
    painter.fillRect(rect(), m_background);
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRow();
}
