#pragma once

#include "platform/IndexPath.h"

class CollectionView;
class CollectionViewCell;
class ReusableView;

// What a CollectionView shows: sections of items, and a header view for each section that has a
// header size.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView& collectionView) {
        Q_UNUSED(collectionView);
        return 1;
    }
    virtual int numberOfItems(CollectionView& collectionView, int section) = 0;
    // Usually a cell from collectionView.dequeueReusableCell, filled for the item. The grid owns it.
    virtual CollectionViewCell* cellForItem(CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // Usually from collectionView.dequeueReusableHeader; reused like the items.
    virtual ReusableView* viewForHeader(CollectionView& collectionView, int section) {
        Q_UNUSED(collectionView);
        Q_UNUSED(section);
        return nullptr;
    }
};
