#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every Qt warning, critical and fatal message while it lives. A
// string-based connect with a misspelt signature only warns at run time, so
// the dialog tests treat any such message as a failure.
class QtMessageRecorder
{
public:
    QtMessageRecorder();
    ~QtMessageRecorder();
    QtMessageRecorder(const QtMessageRecorder &) = delete;
    QtMessageRecorder &operator=(const QtMessageRecorder &) = delete;

    QStringList problems() const;

private:
    QtMessageHandler previous;
};
