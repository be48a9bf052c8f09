#pragma once

#include "DecodeProtocol.h"

#include <QByteArray>

#include <vector>

// The environment a decoder starts with: `limits`, which it reads itself,
// and from the viewer's environment only the variables its C library,
// dynamic linker and sanitizer runtimes read at start-up. Nothing that names
// the user's files, sessions or agents reaches a process that interprets
// untrusted bytes.
std::vector<QByteArray> decoderEnvironment(const DecodeLimits &limits);
