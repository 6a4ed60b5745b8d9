#pragma once

#include "models/RecordMapper.h"
#include "models/VLAddress.h"
#include "models/VLSuperAddress.h"

#include <QImage>

// The logged-in customer, with the service addresses of the current city and the delivery
// addresses.
class VLUser : public MappedRecord<VLUser> {
public:
    QString sessionId;
    qint64 userId = 0;
    QString name;
    QString phone;
    qint64 avatarId = 0;
    QString avatarURL;
    // Kept for the picture once it is loaded; never filled from a reply nor archived.
    QImage avatarImage;
    // 1 man, 2 woman.
    qint64 sex = 0;
    RecordList<VLAddress> addressList;
    RecordList<VLSuperAddress> superMarketAddress;

    static const RecordTable<VLUser>& keyTable();
};
