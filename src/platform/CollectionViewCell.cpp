/*
 * Grid item whose reuse clears pressed and selected state through the overridable setters.
 */
#include "platform/CollectionViewCell.h"

CollectionViewCell::CollectionViewCell(const QString& reuseIdentifier, QWidget* parent)
    : ReusableView(reuseIdentifier, parent) {}

void CollectionViewCell::prepareForReuse() {
    setHighlighted(false);
    setSelected(false);
}
