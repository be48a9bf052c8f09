#include "DecoderConfinement.h"

#include "EmptyNamespaces.h"
#include "SyscallFilter.h"

#include <unistd.h>

bool confineDecoder()
{
    // The namespaces first: the filter forbids creating them. Where they are
    // refused, the filter alone keeps the decoder from the file system and
    // the network.
    enterEmptyNamespaces();
    return installDecoderSyscallFilter(getpid());
}

#ifdef CORVANE_SANITIZER_RUNTIME
// LeakSanitizer checks for leaks at exit from a helper process that traces
// this one and reads /proc, all of which the filter forbids; in a confined
// process the check could only fail. The decoding code it would cover is
// checked for leaks where the tests run it in their own process.
extern "C" int __lsan_is_turned_off()
{
    return 1;
}
#endif
