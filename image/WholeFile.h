#pragma once

#include <QByteArray>

// Reads a regular file whole, opening it once. Anything else (a pipe, a
// device, a directory) or a read error leaves `bytes` empty and returns
// false; a pipe is turned down without waiting for a writer to appear.
bool readRegularFile(const QByteArray &encodedName, QByteArray &bytes);
