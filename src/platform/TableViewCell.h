#pragma once

#include "platform/ReusableView.h"

#include <QColor>

// A row of a TableView. Subclasses lay out their own child widgets; this base paints the row's
// background, its press and selection shade and the separator under it.
class TableViewCell : public ReusableView {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };

    explicit TableViewCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);

    // Set by the table from its separator style.
    void setSeparatorVisible(bool visible);

    void prepareForReuse() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_backgroundColor = Qt::white;
    bool m_highlighted = false;
    bool m_selected = false;
    bool m_separatorVisible = false;
};
