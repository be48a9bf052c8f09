/*
 * Gathers Qt's messages above debug and info level in one file-wide list, which each new recorder
 * empties, so recorders alive together would share it.
 */
#include "QtMessageRecorder.h"

namespace {

QStringList recorded;

void recordMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        recorded.append(message);
}

} // namespace

QtMessageRecorder::QtMessageRecorder()
    : previous(qInstallMessageHandler(recordMessage))
{
    recorded.clear();
}

QtMessageRecorder::~QtMessageRecorder()
{
    qInstallMessageHandler(previous);
}

QStringList QtMessageRecorder::problems() const
{
    return recorded;
}
