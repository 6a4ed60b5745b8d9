#pragma once

#include <QFileDevice>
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
// Read and write for the owner only (0600), as every file the app keeps in these folders is.
inline constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Creates the file empty when it is missing and makes it owner-only.
bool makeOwnerOnlyFile(const QString& path);

} // namespace Paths
