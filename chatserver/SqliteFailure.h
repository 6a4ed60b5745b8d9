#pragma once

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <string>

// What SQLite says of the last failure on `db`, and that the disk is full where that is its cause.
// SQLite says "database or disk is full" for a write the disk refused for room, but only "disk I/O
// error" for one refused past a file-size limit, or for room at some steps; its own record of the
// system's error is often empty then, so `error` is errno as the failing call left it.
inline std::string sqliteFailure(sqlite3* db, int error) {
    if (!db)
        return "no database";
    const std::string said = sqlite3_errmsg(db);
    const int code = sqlite3_extended_errcode(db) & 0xff;
    const bool refused = error == ENOSPC || error == EFBIG || error == EDQUOT;
    if (code == SQLITE_FULL || (code == SQLITE_IOERR && refused))
        return "the disk is full (" + said + (refused ? std::string(": ") + std::strerror(error) : "") + ")";
    return said;
}
