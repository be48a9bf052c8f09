#pragma once

#include <QByteArray>

#include <vector>

// The environment a decoder starts with, from the viewer's: only the
// variables it reads itself (its limits) or that its C library, dynamic
// linker and sanitizer runtimes read at start-up. Nothing that names the
// user's files, sessions or agents reaches a process that interprets
// untrusted bytes.
std::vector<QByteArray> decoderEnvironment();
