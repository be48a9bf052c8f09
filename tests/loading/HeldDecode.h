#pragma once

#include <QString>

#include <set>

// Holds the decode of one file for certain, through the test decoder that
// the loading tests' window runs: it waits on a pipe named after the file
// until the hold is released or goes. A file whose decode nobody holds
// decodes at once.
class HeldDecode {
public:
    explicit HeldDecode(const QString &fileName);
    ~HeldDecode();
    HeldDecode(const HeldDecode &) = delete;
    HeldDecode &operator=(const HeldDecode &) = delete;

    // Lets the decoder waiting on it, if any, go on.
    void release();
    // The decoder processes of this process that wait on the hold now, by
    // pid, and whether there is one.
    std::set<long> waiters() const;
    bool waiting() const { return !waiters().empty(); }

    // The test decoder, beside the test program.
    static QString decoderPath();

private:
    QString path;
    int fd = -1;
};
