#pragma once

#include "ImageLoader.h"

// Writes the decoded picture to the memory file the viewer passed as the
// result descriptor: the header, then the pixels. false: the write failed.
bool handOverResult(const PixelUpload &upload);
