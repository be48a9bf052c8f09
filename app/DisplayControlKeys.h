#pragma once

#include <cstddef>

// A display control's menu command: the command and its keys, and the help
// says the same of them.
struct DisplayControlKey {
    const char *objectName;
    const char *text;  // the menu command's text
    const char *keys;  // in the portable key sequence text; empty: none
    const char *help;  // what the key does, for the help
};

// Up, down and back to 0.
inline constexpr DisplayControlKey kExposureKeys[] = {
    {"actionExposure_Up", "Half a Stop Brighter", "E", "exposure half a stop up"},
    {"actionExposure_Down", "Half a Stop Darker", "Shift+E", "exposure half a stop down"},
    {"actionExposure_Reset", "Reset Exposure", "0", "exposure back to 0 stops"},
};

// In the order of DisplayTransfer.
inline constexpr DisplayControlKey kTransferChoices[] = {
    {"actionTransfer_None", "None", "", ""},
    {"actionTransfer_sRGB", "sRGB", "", ""},
    {"actionTransfer_Gamma", "Gamma 2.2", "", ""},
};

// In the order of DisplayChannel.
inline constexpr DisplayControlKey kChannelChoices[] = {
    {"actionChannel_All", "All", "C", "all channels, in colour"},
    {"actionChannel_Red", "Red", "R", "the red channel alone, as grey"},
    {"actionChannel_Green", "Green", "G", "the green channel alone, as grey"},
    {"actionChannel_Blue", "Blue", "B", "the blue channel alone, as grey"},
    {"actionChannel_Alpha", "Alpha", "A", "the alpha channel alone, as grey"},
    {"actionChannel_Luminance", "Luminance", "L", "the luminance, as grey"},
};

// A run of the tables above.
struct DisplayControlKeys {
    const DisplayControlKey *first;
    std::size_t count;

    template <std::size_t N>
    constexpr DisplayControlKeys(const DisplayControlKey (&keys)[N]) : first(keys), count(N)
    {
    }
    const DisplayControlKey *begin() const { return first; }
    const DisplayControlKey *end() const { return first + count; }
};

// The tables that hold keys, in the order the help lists them.
inline constexpr DisplayControlKeys kDisplayControlKeyTables[] = {kExposureKeys, kChannelChoices};
