#pragma once

// JSON that a test writes out as a literal.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject jsonObject(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
