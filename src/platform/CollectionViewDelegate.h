#pragma once

#include "platform/IndexPath.h"

class CollectionView;

// What a CollectionView reports: a tapped item.
class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;

    virtual void didSelectItem(CollectionView& collectionView, const IndexPath& indexPath) {
        Q_UNUSED(collectionView);
        Q_UNUSED(indexPath);
    }
};
