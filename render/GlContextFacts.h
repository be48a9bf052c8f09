#pragma once

#include <string>

// What the current GL context really has, read from the context itself
// rather than from what was asked of the window system.
struct GlContextFacts {
    int redBits = 0;
    int greenBits = 0;
    int blueBits = 0;
    int alphaBits = 0;
    int depthBits = 0;
    bool doubleBuffer = false;
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string shadingLanguage;
};

GlContextFacts readCurrentContextFacts();
