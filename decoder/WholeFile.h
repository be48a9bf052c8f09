#pragma once

#include <QByteArray>

#include <cstddef>

// A regular file's bytes, mapped rather than copied: a fresh process pays
// for every page it fills, and copying a large file would fill as many as
// the file has, each one a first touch.
class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Maps a regular file whole, opening it once. Anything else (a pipe, a
    // device, a directory) or an error leaves this empty and returns false;
    // a pipe is turned down without waiting for a writer to appear.
    bool open(const QByteArray &encodedName);

    // The file's bytes, valid while this lives.
    const QByteArray &bytes() const { return bytes_; }

    // Hands the memory of the whole pages before `offset` back to the kernel.
    // Nothing is lost: read again, they come back from the file.
    void forgetBefore(std::size_t offset);

private:
    void *mapping_ = nullptr;
    std::size_t size_ = 0;
    std::size_t forgotten_ = 0;
    QByteArray bytes_;
};
