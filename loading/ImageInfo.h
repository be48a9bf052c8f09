#pragma once

#include <string>

// The text of "Image Information...": "Format: <name>\nType: <name>". A format
// or type the viewer has no name for leaves its label with nothing after it.
std::string imageInfoText(int format, int type);

// The text before any file has opened: it names the image the decoding
// library starts with, a BGR picture of unsigned bytes.
std::string startupImageInfoText();
