#pragma once

#include "models/RecordProperty.h"

#include <QCborMap>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The base of the simple records. A reply object fills one key by key: a key that names a field
// sets it (a number arriving as its text), any other key goes to setValueForUndefinedKey, where
// a record maps its own keys ("id" and the like) and drops the rest. Archived field by field
// under the storage names, the property names with an underscore in front.
class FatherModel {
public:
    virtual ~FatherModel() = default;

    void setValuesForKeysWithDictionary(const QJsonObject& object);
    // The one entry through which every value reaches a field: from a reply, from a record's own
    // key handler and from an archive.
    void setValue(const QJsonValue& value, const QString& key);
    // Drops the key; records with keys of their own map them here.
    virtual void setValueForUndefinedKey(const QJsonValue& value, const QString& key);
    // The same two for a value read straight from a reply's text, by the same rules. A record
    // whose own key comes in every entry of a long list (its "id") maps it here as well, which
    // spares making a JSON value of it and reading the field back out of that.
    void readValue(const ReplyValue& value, const QString& key);
    virtual void readValueForUndefinedKey(const ReplyValue& value, const QString& key);

    QCborMap encodeWithCoder() const;
    void initWithCoder(const QCborMap& map);

    // The record's own fields, for filling it straight from a reply's text.
    const std::vector<RecordProperty<FatherModel>>& propertyTable() const { return properties(); }

protected:
    using Property = RecordProperty<FatherModel>;
    // The record's own fields in declaration order.
    virtual const std::vector<Property>& properties() const = 0;

private:
    const Property* propertyNamed(const QString& name) const;
};
