/*
 * Builds the customer's key table once. It lists every field except avatarImage, and both address
 * lists are read through their own records' tables.
 */
#include "models/VLUser.h"

const RecordTable<VLUser>& VLUser::keyTable() {
    static const RecordTable<VLUser> table{
        {"sessionId", &VLUser::sessionId},
        {"userId", "id", &VLUser::userId},
        {"name", &VLUser::name},
        {"phone", &VLUser::phone},
        {"avatarId", "attachmentId", &VLUser::avatarId},
        {"avatarURL", "attachmentPath", &VLUser::avatarURL},
        {"sex", &VLUser::sex},
        {"addressList", &VLUser::addressList},
        {"superMarketAddress", &VLUser::superMarketAddress},
    };
    return table;
}
