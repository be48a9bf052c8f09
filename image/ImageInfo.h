#pragma once

#include <string>

// The text of "Image Information...": "Format: <name>\nType: <name>". A format
// or type the viewer has no name for leaves its label with nothing after it.
std::string imageInfoText(int format, int type);

// The same text for the image the image library currently holds.
std::string currentImageInfoText();
