/*
 * Collects descriptor 0 in chunks until end of input; a read error or a name longer than PATH_MAX
 * gives an empty array and leaves the descriptor open.
 */
#include "DecodeRequest.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

QByteArray requestedFileName()
{
    QByteArray name;
    char buffer[1024];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QByteArray();
        if (got == 0)
            break;
        name.append(buffer, static_cast<int>(got));
        if (name.size() > PATH_MAX)
            return QByteArray();
    }
    close(STDIN_FILENO);
    return name;
}
