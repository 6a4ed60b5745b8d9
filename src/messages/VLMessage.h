#pragma once

#include "models/RecordMapper.h"

// One system message of the customer's message list.
class VLMessage : public MappedRecord<VLMessage> {
public:
    qint64 messageId = 0;
    QString content;
    // 1 order notice, 2 activity notice, 3 system notice.
    qint64 type = 0;
    // As the server writes it.
    QString date;

    static const RecordTable<VLMessage>& keyTable();
};
