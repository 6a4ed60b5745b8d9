#pragma once

// A shop as replies show it: public fields only.
#include <QJsonObject>
#include <optional>

class Db;

namespace shops {

std::optional<QJsonObject> find(Db& db, qint64 shopId);

} // namespace shops
