#include "DecoderEnvironment.h"

#include <algorithm>
#include <iterator>

extern char **environ;

namespace {

const char *const kPassedOn[] = {
    // The same libraries as the viewer's.
    "LD_LIBRARY_PATH",
    // Read by sanitizer builds only.
    "ASAN_OPTIONS",
    "LSAN_OPTIONS",
    "UBSAN_OPTIONS",
};

bool isPassedOn(const QByteArray &variable)
{
    const QByteArray name = variable.left(variable.indexOf('='));
    return std::any_of(std::begin(kPassedOn), std::end(kPassedOn), [&](const char *kept) { return name == kept; });
}

} // namespace

// The C library is also told to back large blocks by huge pages where the
// kernel offers them: a decoder is a fresh process whose every page of a
// large image is a first touch, and with 4 KiB pages those faults cost more
// than the decoding itself.
std::vector<QByteArray> decoderEnvironment(const DecodeLimits &limits)
{
    static const QByteArray kTunable = "glibc.malloc.hugetlb=1";
    // The limits as the viewer holds the decoder to them, whatever the
    // viewer's own environment says: the viewer checks the result by them.
    std::vector<QByteArray> environment = {
        "CORVANE_DECODE_TIME_LIMIT=" + QByteArray::number(limits.timeSeconds),
        "CORVANE_DECODE_MEMORY_LIMIT=" + QByteArray::number(qulonglong(limits.memoryMiB)),
    };
    if (limits.largestSide > 0)
        environment.push_back("CORVANE_DECODE_LARGEST_SIDE=" + QByteArray::number(qulonglong(limits.largestSide)));
    bool tunablesSeen = false;
    for (char **entry = environ; *entry; ++entry) {
        QByteArray variable(*entry);
        if (variable.startsWith("GLIBC_TUNABLES=")) {
            tunablesSeen = true;
            if (!variable.contains("glibc.malloc.hugetlb="))
                variable += (variable.endsWith('=') ? "" : ":") + kTunable;
            environment.push_back(variable);
        } else if (isPassedOn(variable)) {
            environment.push_back(variable);
        }
    }
    if (!tunablesSeen)
        environment.push_back("GLIBC_TUNABLES=" + kTunable);
    return environment;
}
