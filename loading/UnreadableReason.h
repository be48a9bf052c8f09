#pragma once

#include <QString>

// Why a file cannot be read, in plain words for a message: "it does not
// exist", "permission denied", "it is a folder", "it is not a regular file"
// (a pipe, a device), or the system's own text. Asks the file system without
// opening the file, which could block.
QString unreadableReason(const QString &fileName);
