/*
 * Keeps one Component per wheel: a child column widget whose visible rows are child views placed
 * from a fractional offset, where offset equals row times row height when that row is centred in
 * the band. reloadAllComponents asks the data source and delegate for counts and sizes,
 * readComponent clamps the selection, placeColumns divides the width, and layoutRows makes, reuses
 * and places only the rows that fall within the picker's height. Every turn, from code, click,
 * drag or wheel, goes through turnTo, which moves the offset and tells the delegate about user
 * turns that changed the row.
 */
#include "platform/PickerView.h"

#include "platform/Animation.h"
#include "platform/PickerViewDataSource.h"
#include "platform/PickerViewDelegate.h"
#include "platform/ScrollView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kTurnMs = 250;
const QColor kBandLine(0xd0, 0xd0, 0xd0);
const char* const kTitleLabelName = "pickerRowLabel";

} // namespace

PickerView::PickerView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

PickerView::~PickerView() {
    // Screens own their data sources; none is asked anything while the widgets go.
    m_dataSource = nullptr;
    m_delegate = nullptr;
    // Running animations are stopped, so their callbacks no longer lay out rows while the widgets
    // are destroyed.
    for (Component& component : m_components)
        if (component.animation)
            component.animation->stop();
}

void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    m_dataSource = dataSource;
    // Each of these setters rereads everything, since counts, widths and heights all come from the
    // data source and the delegate.
    reloadAllComponents();
}

void PickerView::setDelegate(PickerViewDelegate* delegate) {
    m_delegate = delegate;
    reloadAllComponents();
}

void PickerView::setRowHeight(int height) {
    m_rowHeight = height;
    reloadAllComponents();
}

QSize PickerView::sizeHint() const {
    return {320, 216};
}

int PickerView::numberOfRowsInComponent(int component) const {
    return component >= 0 && component < numberOfComponents() ? m_components[component].rows : 0;
}

int PickerView::selectedRowInComponent(int component) const {
    return component >= 0 && component < numberOfComponents() ? m_components[component].selected : -1;
}

QWidget* PickerView::viewForRow(int row, int component) const {
    if (component < 0 || component >= numberOfComponents())
        return nullptr;
    const auto& views = m_components[component].views;
    const auto it = views.find(row);
    return it == views.end() ? nullptr : it->second.data();
}

QRect PickerView::rectForComponent(int component) const {
    if (component < 0 || component >= numberOfComponents())
        return {};
    return m_components[component].column->geometry();
}

void PickerView::selectRow(int row, int component, bool animated) {
    if (component < 0 || component >= numberOfComponents() || m_components[component].rows == 0)
        return;
    // Out-of-range rows are clamped: row 12 of a 10-row wheel selects row 9. fromUser false keeps
    // the delegate silent.
    turnTo(component, std::clamp(row, 0, m_components[component].rows - 1), animated, false, -1);
}

void PickerView::reloadComponent(int component) {
    if (component < 0 || component >= numberOfComponents())
        return;
    readComponent(component);
    placeColumns();
    layoutRows(component, true);
}

void PickerView::reloadAllComponents() {
    // A negative count counts as zero, and with no data source every column is removed.
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfComponents(*this)) : 0;
    while (numberOfComponents() > count) {
        Component& last = m_components.back();
        if (last.animation)
            last.animation->stop();
        last.column->hide();
        // The column is hidden now and deleted later by the event loop; its row views, being its
        // children, go with it.
        last.column->deleteLater();
        m_components.pop_back();
    }
    while (numberOfComponents() < count) {
        Component component;
        component.column = new QWidget(this);
        component.column->setObjectName(QStringLiteral("component%1").arg(numberOfComponents()));
        component.column->show();
        m_components.push_back(std::move(component));
    }
    for (int c = 0; c < count; ++c)
        readComponent(c);
    placeColumns();
    for (int c = 0; c < count; ++c)
        layoutRows(c, true);
    update();
}

void PickerView::readComponent(int c) {
    Component& component = m_components[c];
    if (component.animation)
        component.animation->stop();
    component.rows = std::max(0, m_dataSource->numberOfRows(*this, c));
    const int height = m_delegate ? m_delegate->rowHeightForComponent(*this, c) : -1;
    // A delegate height below 0 takes the picker's own, and the result is at least 1, so the
    // divisions by row height in layoutRows and the mouse handlers never divide by zero.
    component.rowHeight = std::max(1, height < 0 ? m_rowHeight : height);
    // The wheel keeps its row where it can; a wheel that gets rows starts on the first.
    component.selected = component.rows == 0 ? -1 : std::clamp(component.selected, 0, component.rows - 1);
    // The wheel is set at rest on its row with no animation; with no rows the offset is 0.
    component.offset = std::max(0, component.selected) * double(component.rowHeight);
}

void PickerView::placeColumns() {
    if (m_components.empty())
        return;
    std::vector<int> widths;
    int fixed = 0;
    int shared = 0;
    for (int c = 0; c < numberOfComponents(); ++c) {
        widths.push_back(m_delegate ? m_delegate->widthForComponent(*this, c) : -1);
        if (widths.back() < 0)
            ++shared;
        else
            fixed += widths.back();
    }
    // Example: in a 320-wide picker with one fixed column of 100 and two shared ones, each shared
    // column gets 110; when the fixed widths exceed the picker, shared columns get 0.
    const int share = shared > 0 ? std::max(0, width() - fixed) / shared : 0;
    int total = 0;
    for (int& w : widths) {
        if (w < 0)
            w = share;
        total += w;
    }
    // The columns are centred; when they are wider than the picker, x starts negative and they
    // overflow both sides equally.
    int x = (width() - total) / 2;
    for (int c = 0; c < numberOfComponents(); ++c) {
        m_components[c].width = widths[c];
        m_components[c].column->setGeometry(x, 0, widths[c], height());
        x += widths[c];
    }
}

void PickerView::layoutRows(int c, bool askAgain) {
    Component& component = m_components[c];
    const int rowHeight = component.rowHeight;
    const double centre = height() / 2.0;
    int first = 0;
    int last = -1;
    if (component.rows > 0) {
        // Rows within half the picker's height of the band centre get views, widened by floor and
        // ceil. Example: height 216, rows of 36, offset 72 (row 2 in the band): first = floor(-36
        // / 36) = -1, clamped to 0; last = ceil(180 / 36) = 5.
        first = std::max(0, int(std::floor((component.offset - centre) / rowHeight)));
        last = std::min(component.rows - 1, int(std::ceil((component.offset + centre) / rowHeight)));
    }
    std::vector<QWidget*> spare;
    for (auto it = component.views.begin(); it != component.views.end();) {
        // askAgain frees every view, so the delegate is asked afresh for each row; otherwise only
        // rows that left the range are freed and kept rows keep their views.
        if (askAgain || it->first < first || it->first > last) {
            if (it->second)
                spare.push_back(it->second);
            it = component.views.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        // operator[] inserts an empty pointer for a row that had no view, and a view deleted
        // elsewhere reads as null through QPointer, so both get a new one.
        QPointer<QWidget>& view = component.views[row];
        if (!view) {
            QWidget* reusing = nullptr;
            if (!spare.empty()) {
                reusing = spare.back();
                spare.pop_back();
            }
            view = makeRowView(row, c, reusing);
        }
        // With offset 72, height 216 and rows of 36, row 2's top is 108 + 72 - 72 - 18 = 90, so it
        // fills the band from 90 to 126.
        const double top = centre + row * rowHeight - component.offset - rowHeight / 2.0;
        view->setGeometry(0, int(std::lround(top)), component.width, rowHeight);
        view->show();
    }
    // Freed views that no row took are deleted.
    for (QWidget* view : spare) {
        view->hide();
        view->deleteLater();
    }
}

QWidget* PickerView::makeRowView(int row, int c, QWidget* reusing) {
    QWidget* view = m_delegate ? m_delegate->viewForRow(*this, row, c, reusing) : nullptr;
    if (!view) {
        // A reused view is taken as the label only if it carries the name this method gives its
        // labels; anything else is replaced by a new label.
        auto* label = reusing && reusing->objectName() == QLatin1String(kTitleLabelName)
                          ? static_cast<QLabel*>(reusing)
                          : new QLabel;
        label->setObjectName(QLatin1String(kTitleLabelName));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setText(m_delegate ? m_delegate->titleForRow(*this, row, c) : QString());
        view = label;
    }
    // A reused view that was not returned is deleted here, as the delegate's interface says.
    if (reusing && reusing != view) {
        reusing->hide();
        reusing->deleteLater();
    }
    // Row views are children of their column, so their geometry is relative to it.
    if (view->parentWidget() != m_components[c].column)
        view->setParent(m_components[c].column);
    return view;
}

void PickerView::turnTo(int c, int row, bool animated, bool fromUser, int rowBefore) {
    Component& component = m_components[c];
    if (component.animation)
        component.animation->stop();
    component.selected = row;
    const double from = component.offset;
    // The target offset is exact, so a turn always ends with the row centred in the band.
    const double to = row * double(component.rowHeight);
    QWidget* column = component.column;
    // The callbacks can outlive the wheel when a reload removes or replaces it; comparing the
    // column pointer, not only the index, keeps a later wheel at the same index from being moved.
    const auto alive = [this, c, column] {
        return c < numberOfComponents() && m_components[c].column == column;
    };
    // Unanimated turns, and turns that are already at their target, ask for a duration of 0.
    component.animation = Animation::run(
        this, animated && from != to ? kTurnMs : 0,
        [this, c, from, to, alive](double progress) {
            if (!alive())
                return;
            m_components[c].offset = from + (to - from) * progress;
            layoutRows(c);
        },
        [this, c, row, fromUser, rowBefore, alive] {
            // Only user turns that rest on a different row from the one they began on reach the
            // delegate.
            if (alive() && fromUser && row != rowBefore && m_delegate)
                m_delegate->didSelectRow(*this, row, c);
        },
        QEasingCurve::OutCubic);
}

int PickerView::componentAt(QPoint pos) const {
    for (int c = 0; c < numberOfComponents(); ++c)
        if (m_components[c].column->geometry().contains(pos))
            return c;
    return -1;
}

void PickerView::mousePressEvent(QMouseEvent* event) {
    m_pressedComponent = event->button() == Qt::LeftButton ? componentAt(event->position().toPoint()) : -1;
    // Presses with another button, outside every wheel or on an empty wheel clear the press, so
    // move and release ignore them.
    if (m_pressedComponent < 0 || m_components[m_pressedComponent].rows == 0) {
        m_pressedComponent = -1;
        return;
    }
    Component& component = m_components[m_pressedComponent];
    // A press stops a turning wheel where it is, as a finger would.
    if (component.animation)
        component.animation->stop();
    m_pressPos = event->position().toPoint();
    m_pressOffset = component.offset;
    m_pressRow = component.selected;
    m_dragging = false;
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedComponent < 0)
        return;
    const int dy = event->position().toPoint().y() - m_pressPos.y();
    // Movement under the drag distance leaves the press a click; once past it, dragging stays on
    // even if the pointer comes back.
    if (!m_dragging && std::abs(dy) < ScrollView::dragDistance())
        return;
    m_dragging = true;
    Component& component = m_components[m_pressedComponent];
    const double half = component.rowHeight / 2.0;
    // The offset may overshoot by half a row at each end: with 10 rows of 36 it stays between -18
    // and 342.
    component.offset =
        std::clamp(m_pressOffset - dy, -half, (component.rows - 1) * double(component.rowHeight) + half);
    layoutRows(m_pressedComponent);
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedComponent < 0 || event->button() != Qt::LeftButton)
        return;
    const int c = m_pressedComponent;
    m_pressedComponent = -1;
    Component& component = m_components[c];
    int row = component.selected;
    if (m_dragging) {
        // After a drag the nearest row wins: offset 100 with rows of 36 gives 2.78, so row 3.
        row = int(std::lround(component.offset / component.rowHeight));
    } else {
        // A click turns the clicked row into the band.
        const double fromCentre = event->position().y() - height() / 2.0;
        // Example: a click 40 pixels below the centre with offset 72 and rows of 36 gives
        // round(112 / 36) = 3. A click beyond the rows keeps the selection, and the wheel still
        // turns back to rest on it.
        const int clicked = int(std::lround((component.offset + fromCentre) / component.rowHeight));
        if (clicked >= 0 && clicked < component.rows)
            row = clicked;
    }
    // rows is above 0 here, since the press was refused on an empty wheel, so the clamp range is
    // valid.
    turnTo(c, std::clamp(row, 0, component.rows - 1), true, true, m_pressRow);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    const int c = componentAt(event->position().toPoint());
    if (c < 0 || m_components[c].rows == 0)
        return;
    m_wheelDelta += event->angleDelta().y();
    // Deltas add up across events, so small trackpad steps count; each 120 units turn one row, and
    // the rest carries over to the next event.
    const int steps = m_wheelDelta / 120;
    if (steps == 0)
        return;
    m_wheelDelta -= steps * 120;
    Component& component = m_components[c];
    const int before = component.selected;
    // A positive delta moves to earlier rows: 240 units from row 5 go to row 3.
    turnTo(c, std::clamp(before - steps, 0, component.rows - 1), true, true, before);
}

void PickerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeColumns();
    // A resize moves the band centre, so rows are placed again, keeping their existing views.
    for (int c = 0; c < numberOfComponents(); ++c)
        layoutRows(c);
}

void PickerView::paintEvent(QPaintEvent*) {
    // The band's two hairlines, one device pixel each.
    QPainter painter(this);
    const qreal pixel = 1.0 / devicePixelRatioF();
    // The band takes the first wheel's row height, or the picker's own when there are no wheels.
    const int bandHeight = m_components.empty() ? m_rowHeight : m_components.front().rowHeight;
    const qreal top = height() / 2.0 - bandHeight / 2.0;
    painter.fillRect(QRectF(0, top, width(), pixel), kBandLine);
    painter.fillRect(QRectF(0, top + bandHeight, width(), pixel), kBandLine);
}
