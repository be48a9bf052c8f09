#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// What the decoder writes to its standard error, through a pipe the viewer
// drains while it waits: a sanitizer's report, a library's warning. A
// crafted file may have the decoder say anything, so what it says is
// bounded and logged without control characters: it never reaches the
// terminal the viewer was started from as it was written.
class DecoderMessages {
public:
    // How much of one decoder's output is logged; the rest is read and dropped.
    static constexpr std::size_t kMostBytes = 64 * 1024;

    // Takes the pipe's read end, which must not block.
    explicit DecoderMessages(int readEnd = -1);
    ~DecoderMessages();
    DecoderMessages(const DecoderMessages &) = delete;
    DecoderMessages &operator=(const DecoderMessages &) = delete;

    int descriptor() const { return fd_; }
    // Reads whatever is there without waiting. false once the decoder's
    // end is closed and everything it wrote has been read.
    bool drain();
    // Logs what was read, one warning a line, and forgets it.
    void log();

private:
    int fd_;
    QByteArray collected_;
    std::size_t dropped_ = 0;
};

// A line of the decoder's as it may be shown: printable characters only, a
// tab as a space, bytes that are no UTF-8 as replacement characters.
QString printableLine(const QByteArray &line);
