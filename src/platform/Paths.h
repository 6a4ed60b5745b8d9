#pragma once

#include <QString>

// The app's two writable folders, under one root. Tests point the root at a temporary folder.
namespace Paths {

QString root();
void setRoot(const QString& root);
// Created on first use, owner-only (0700): they hold the session id and the chat contacts.
QString caches();
QString documents();
// The folder of the user-defaults file.
QString preferences();

} // namespace Paths
