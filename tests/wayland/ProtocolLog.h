#pragma once

// What this process tells the Wayland compositor, read from the client's
// own protocol log (WAYLAND_DEBUG=client, which the test registration sets):
// while a ProtocolLog lives, standard error goes to a file it parses.
#include <QRect>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SubsurfaceRecord {
    std::uint32_t parent = 0;            // the surface it hangs on
    int x = 0;                           // the last position given
    int y = 0;
    std::vector<std::uint32_t> formats;  // of every buffer attached, in order
    int lastBufferWidth = 0;
    int lastBufferHeight = 0;
    int bufferScale = 1;                 // the last one set on its surface
    QRect opaque;                        // the last opaque region set, in surface units
};

class ProtocolLog {
public:
    ProtocolLog();
    ~ProtocolLog();
    ProtocolLog(const ProtocolLog &) = delete;
    ProtocolLog &operator=(const ProtocolLog &) = delete;

    // Every sub-surface made while the log ran, by its wl_surface id.
    std::map<std::uint32_t, SubsurfaceRecord> subsurfaces() const;
    // The last surface given an xdg_surface role: the window's own.
    std::uint32_t lastWindowSurface() const;

private:
    std::vector<std::string> lines() const;

    int savedStderr_ = -1;
    std::string path_;
};

// DRM fourcc codes of the formats the tests look for, as wl_shm spells them.
constexpr std::uint32_t kShmArgb8888 = 0;
constexpr std::uint32_t kShmXrgb8888 = 1;
std::uint32_t fourccCode(const char name[5]);
bool isTenBitFormat(std::uint32_t format);
bool isEightBitFormat(std::uint32_t format);
