#pragma once

#include "platform/ReusableView.h"

// An item of a CollectionView. Clear by default: items draw their own look, and may show their
// pressed and selected states by overriding the setters.
class CollectionViewCell : public ReusableView {
    Q_OBJECT
public:
    explicit CollectionViewCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }

    void prepareForReuse() override;

private:
    bool m_highlighted = false;
    bool m_selected = false;
};
