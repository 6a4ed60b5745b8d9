#include "messages/VLMessage.h"

const RecordTable<VLMessage>& VLMessage::keyTable() {
    static const RecordTable<VLMessage> table{
        {"messageId", "id", &VLMessage::messageId},
        {"content", &VLMessage::content},
        {"type", &VLMessage::type},
        {"date", "sendTimeStr", &VLMessage::date},
    };
    return table;
}
