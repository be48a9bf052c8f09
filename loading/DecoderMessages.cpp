/*
 * Gathers what arrives on a pipe up to a fixed cap, counts the excess, and logs the text line by
 * line once filtered. Draining may be repeated while the writer runs; logging empties the buffer
 * and the count, so the cap then starts anew.
 */
#include "DecoderMessages.h"

#include <QList>
#include <QtGlobal>

#include <unistd.h>

#include <algorithm>
#include <cerrno>

DecoderMessages::DecoderMessages(int readEnd) : fd_(readEnd) {}

DecoderMessages::~DecoderMessages()
{
    if (fd_ >= 0)
        close(fd_);
}

bool DecoderMessages::drain()
{
    if (fd_ < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // An empty pipe whose writer is still there gives EAGAIN; other errors end the reading.
        if (got < 0)
            return errno == EAGAIN;
        if (got == 0)
            return false;
        // With 65000 bytes held and 4096 read, 536 are kept and 3560 only counted.
        const std::size_t room = kMostBytes - std::min<std::size_t>(kMostBytes, std::size_t(collected_.size()));
        const std::size_t kept = std::min(room, std::size_t(got));
        collected_.append(buffer, static_cast<qsizetype>(kept));
        dropped_ += std::size_t(got) - kept;
    }
}

void DecoderMessages::log()
{
    for (const QByteArray &line : collected_.split('\n')) {
        const QString shown = printableLine(line);
        if (!shown.trimmed().isEmpty())
            qWarning("corvane-decode: %s", qUtf8Printable(shown));
    }
    if (dropped_ > 0)
        qWarning("corvane-decode: %zu more bytes not shown", dropped_);
    collected_.clear();
    dropped_ = 0;
}

QString printableLine(const QByteArray &line)
{
    // Whole code points, so a character outside the BMP is not judged as two surrogates.
    QList<char32_t> kept;
    for (const char32_t c : QString::fromUtf8(line).toUcs4()) {
        if (c == U'\t')
            kept.append(U' ');
        else if (QChar::isPrint(c))
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}
