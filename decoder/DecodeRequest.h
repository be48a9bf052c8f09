#pragma once

#include <QByteArray>

// The name of the file a waiting decoder is to decode, in the file system's
// encoding: everything the viewer writes to descriptor 0 until it closes its
// end. Descriptor 0 is closed afterwards. Empty if none came.
QByteArray requestedFileName();
