#pragma once

// The schema and the sample data of a fresh data folder.
#include <QString>

class Db;

namespace seed {

// Creates the schema and the sample data once; later runs find them and change nothing.
void prepare(Db& db, qint64 now, const QString& regionDatabase);
// Adds what a data folder of an older back-end lacks; prepare runs it.
void upgrade(Db& db);

} // namespace seed
