/*
 * Turns the process's own Wayland trace into records that tests can compare. The constructor
 * points standard error at a file, and the destructor puts the old one back and deletes that file.
 * In between, subsurfaces() and lastWindowSurface() each read the file again from its start
 * through lines(), so a later call also sees the requests made since. The functions at the end
 * sort the buffer formats found there by colour depth.
 */
#include "ProtocolLog.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

ProtocolLog::ProtocolLog()
{
    // The process id keeps test programs running side by side out of each other's log; two logs
    // alive in one process would share a file.
    path_ = QDir::temp().filePath(QStringLiteral("corvane-protocol-%1.log").arg(getpid())).toStdString();
    std::fflush(stderr);
    // This duplicate keeps the original standard error reachable for the destructor once
    // descriptor 2 is redirected.
    savedStderr_ = dup(STDERR_FILENO);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    close(fd);
}

ProtocolLog::~ProtocolLog()
{
    // Flushed before the switch, so that text still buffered goes to the log and not to the
    // restored standard error.
    std::fflush(stderr);
    dup2(savedStderr_, STDERR_FILENO);
    close(savedStderr_);
    unlink(path_.c_str());
}

std::vector<std::string> ProtocolLog::lines() const
{
    std::fflush(stderr);
    std::ifstream in(path_);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

namespace {
std::uint32_t idAt(const QRegularExpressionMatch &m, int i)
{
    return m.captured(i).toUInt();
}
} // namespace

std::map<std::uint32_t, SubsurfaceRecord> ProtocolLog::subsurfaces() const
{
    // Object ids are reused once destroyed, so every mapping is the latest one.
    static const QRegularExpression getSubsurface(
        R"(-> wl_subcompositor@\d+\.get_subsurface\(new id wl_subsurface@(\d+), wl_surface@(\d+), wl_surface@(\d+)\))");
    // Positions may be negative, hence the optional minus sign; the leading arrow marks requests
    // the client sends, as opposed to events it receives.
    static const QRegularExpression setPosition(R"(-> wl_subsurface@(\d+)\.set_position\((-?\d+), (-?\d+)\))");
    static const QRegularExpression createBuffer(
        R"(-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+), \d+, (\d+)\))");
    static const QRegularExpression attach(R"(-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+), )");
    static const QRegularExpression setScale(R"(-> wl_surface@(\d+)\.set_buffer_scale\((\d+)\))");
    static const QRegularExpression createRegion(R"(-> wl_compositor@\d+\.create_region\(new id wl_region@(\d+)\))");
    static const QRegularExpression addToRegion(
        R"(-> wl_region@(\d+)\.add\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\))");
    static const QRegularExpression setOpaque(R"(-> wl_surface@(\d+)\.set_opaque_region\(wl_region@(\d+)\))");
    struct Buffer {
        std::uint32_t format;
        int width, height;
    };
    std::map<std::uint32_t, std::uint32_t> surfaceOfSubsurface;
    std::map<std::uint32_t, Buffer> buffers;
    std::map<std::uint32_t, SubsurfaceRecord> records;
    // A pane's surface gets its scale and region before it becomes a sub-surface.
    std::map<std::uint32_t, int> scales;
    std::map<std::uint32_t, QRect> regions;
    std::map<std::uint32_t, QRect> opaqueRegions;
    for (const std::string &text : lines()) {
        const QString line = QString::fromStdString(text);
        QRegularExpressionMatch m;
        if ((m = getSubsurface.match(line)).hasMatch()) {
            // For example, get_subsurface with new id 30, surface 25 and parent 12 stores 30 -> 25
            // and sets records[25].parent to 12; a later set_position(8, 40) on 30 then lands in
            // records[25].
            surfaceOfSubsurface[idAt(m, 1)] = idAt(m, 2);
            records[idAt(m, 2)].parent = idAt(m, 3);
        } else if ((m = setPosition.match(line)).hasMatch()) {
            const auto found = surfaceOfSubsurface.find(idAt(m, 1));
            if (found != surfaceOfSubsurface.end()) {
                records[found->second].x = m.captured(2).toInt();
                records[found->second].y = m.captured(3).toInt();
            }
        } else if ((m = setScale.match(line)).hasMatch()) {
            scales[idAt(m, 1)] = m.captured(2).toInt();
        } else if ((m = createRegion.match(line)).hasMatch()) {
            regions[idAt(m, 1)] = QRect();
        } else if ((m = addToRegion.match(line)).hasMatch()) {
            QRect &region = regions[idAt(m, 1)];
            // Uniting rectangles gives their bounding box: adding 10x10 at (0, 0) and 10x10 at
            // (20, 0) yields 30x10.
            region |= QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                            m.captured(5).toInt());
        } else if ((m = setOpaque.match(line)).hasMatch()) {
            // Copies the rectangle as it is now, so reuse of the region's id later does not change
            // what the surface was given.
            opaqueRegions[idAt(m, 1)] = regions[idAt(m, 2)];
        } else if ((m = createBuffer.match(line)).hasMatch()) {
            buffers[idAt(m, 1)] = {idAt(m, 4), m.captured(2).toInt(), m.captured(3).toInt()};
        } else if ((m = attach.match(line)).hasMatch()) {
            const auto record = records.find(idAt(m, 1));
            const auto buffer = buffers.find(idAt(m, 2));
            // Skips attaches to surfaces that are not sub-surfaces so far, such as the window's
            // own, and buffers that did not come from a wl_shm pool.
            if (record != records.end() && buffer != buffers.end()) {
                record->second.formats.push_back(buffer->second.format);
                record->second.lastBufferWidth = buffer->second.width;
                record->second.lastBufferHeight = buffer->second.height;
            }
        }
    }
    // Joined after the loop, because scale and region may be logged before the surface has a
    // record; surfaces without them keep the record's defaults.
    for (auto &[surface, record] : records) {
        if (const auto scale = scales.find(surface); scale != scales.end())
            record.bufferScale = scale->second;
        if (const auto opaque = opaqueRegions.find(surface); opaque != opaqueRegions.end())
            record.opaque = opaque->second;
    }
    return records;
}

std::uint32_t ProtocolLog::lastWindowSurface() const
{
    static const QRegularExpression getXdgSurface(
        R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))");
    // Stays 0, which is no valid object id, when no window surface was made; otherwise the last
    // match wins.
    std::uint32_t surface = 0;
    for (const std::string &line : lines()) {
        const QRegularExpressionMatch m = getXdgSurface.match(QString::fromStdString(line));
        if (m.hasMatch())
            surface = idAt(m, 1);
    }
    return surface;
}

std::uint32_t fourccCode(const char name[5])
{
    // The first character goes into the lowest byte: "AR30" is 0x41, 0x52, 0x33, 0x30 and becomes
    // 0x30335241.
    return std::uint32_t(name[0]) | std::uint32_t(name[1]) << 8 | std::uint32_t(name[2]) << 16
         | std::uint32_t(name[3]) << 24;
}

bool isTenBitFormat(std::uint32_t format)
{
    for (const char *name : {"AR30", "XR30", "AB30", "XB30"})
        if (format == fourccCode(name))
            return true;
    return false;
}

bool isEightBitFormat(std::uint32_t format)
{
    // wl_shm numbers these two formats 0 and 1 instead of using their fourcc codes, so they are
    // compared apart from the names below.
    if (format == kShmArgb8888 || format == kShmXrgb8888)
        return true;
    for (const char *name : {"AB24", "XB24"})
        if (format == fourccCode(name))
            return true;
    return false;
}
