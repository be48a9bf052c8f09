#pragma once

// The environment for a viewer a test starts and lets exit by itself: under
// the sanitizers, Mesa's driver is unloaded as the display closes, before the
// leak check at exit, and what its globals still held then reads as leaked
// with no module to name. Loaded from the start, it stays; the sanitizer's
// runtime has to come first.
#include <QProcessEnvironment>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

inline QProcessEnvironment keepingGlDriver(QProcessEnvironment environment)
{
#if defined(__SANITIZE_ADDRESS__)
    Dl_info runtime;
    void *init = dlsym(RTLD_DEFAULT, "__asan_init");
    if (init && dladdr(init, &runtime) && runtime.dli_fname)
        environment.insert("LD_PRELOAD", QString::fromLocal8Bit(runtime.dli_fname)
                                             + ":/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so");
#endif
    return environment;
}
