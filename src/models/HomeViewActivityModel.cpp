/*
 * Fills an activity record from its reply through a table of same-named text fields; the reply's
 * "id", which no entry names, goes into activityId.
 */
#include "models/HomeViewActivityModel.h"

void HomeViewActivityModel::setValueForUndefinedKey(const QJsonValue& value, const QString& key) {
    if (key == QLatin1String("id"))
        setValue(value, QStringLiteral("activityId"));
}

const std::vector<FatherModel::Property>& HomeViewActivityModel::properties() const {
    // Made once, on the first call, and returned by reference to every caller.
    static const std::vector<Property> table{
        {"activityId", &HomeViewActivityModel::activityId},
        {"title", &HomeViewActivityModel::title},
        {"content", &HomeViewActivityModel::content},
        {"attachmentPath", &HomeViewActivityModel::attachmentPath},
        {"linkUrl", &HomeViewActivityModel::linkUrl},
    };
    return table;
}
