/*
 * Gives VLFixedReview its key table: the reply's "id" and "dictionaryValue" fill fixedId and text.
 */
#include "models/VLFixedReview.h"

const RecordTable<VLFixedReview>& VLFixedReview::keyTable() {
    static const RecordTable<VLFixedReview> table{
        {"fixedId", "id", &VLFixedReview::fixedId},
        {"text", "dictionaryValue", &VLFixedReview::text},
    };
    return table;
}
