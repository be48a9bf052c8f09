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

// In the order of CompareMode.
inline constexpr DisplayControlKey kCompareChoices[] = {
    {"actionCompare_Picture", "Picture", "Ctrl+1", "compare: the picture"},
    {"actionCompare_Reference", "Reference", "Ctrl+2", "compare: the reference"},
    {"actionCompare_Wipe", "Wipe", "Ctrl+3", "compare: picture left of the line, reference right (Ctrl+drag moves it)"},
    {"actionCompare_Difference", "Difference", "Ctrl+4", "compare: 0.5 + (picture - reference)"},
    {"actionCompare_Absolute", "Absolute Difference", "Ctrl+5", "compare: |picture - reference|"},
    {"actionCompare_Relative", "Relative Difference", "Ctrl+6", "compare: |picture - reference| / (|reference| + 0.01)"},
};

inline constexpr DisplayControlKey kCompareCommands[] = {
    {"actionCompare_Flip", "Flip", "X", "flip between the picture and the reference"},
    {"actionOpen_Reference", "Open Reference...", "Ctrl+Shift+O", "open a reference to compare the picture with"},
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
inline constexpr DisplayControlKeys kDisplayControlKeyTables[] = {kExposureKeys, kChannelChoices, kCompareChoices,
                                                                  kCompareCommands};
