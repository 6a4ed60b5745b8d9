#include "models/FatherModel.h"

namespace {

const QString kStoragePrefix = QStringLiteral("_");

} // namespace

void FatherModel::setValuesForKeysWithDictionary(const QJsonObject& object) {
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        setValue(it.value(), it.key());
}

void FatherModel::setValue(const QJsonValue& value, const QString& key) {
    if (const Property* property = propertyNamed(key))
        property->fill(*this, value);
    else
        setValueForUndefinedKey(value, key);
}

void FatherModel::setValueForUndefinedKey(const QJsonValue&, const QString&) {}

void FatherModel::readValue(const ReplyValue& value, const QString& key) {
    if (const Property* property = propertyNamed(key))
        property->read(*this, value);
    else
        readValueForUndefinedKey(value, key);
}

void FatherModel::readValueForUndefinedKey(const ReplyValue& value, const QString& key) {
    setValueForUndefinedKey(value.toJsonValue(), key);
}

QCborMap FatherModel::encodeWithCoder() const {
    QCborMap map;
    for (const Property& property : properties()) {
        const QCborValue value = property.archive(*this);
        if (!value.isUndefined())
            map.insert(kStoragePrefix + property.name, value);
    }
    return map;
}

void FatherModel::initWithCoder(const QCborMap& map) {
    for (const Property& property : properties()) {
        const QCborValue value = map.value(kStoragePrefix + property.name);
        if (!value.isUndefined())
            property.restore(*this, value);
    }
}

const FatherModel::Property* FatherModel::propertyNamed(const QString& name) const {
    for (const Property& property : properties()) {
        if (property.name == name)
            return &property;
    }
    return nullptr;
}
