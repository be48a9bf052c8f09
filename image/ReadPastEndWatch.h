#pragma once

// While one of these lives, DevIL reads files through stdio wrappers that
// notice a decoder going past the end of its file. Several of DevIL's decoders
// (TGA, HDR, SGI, PCX and BMP among them) fill the missing part with zeros or
// with whatever memory held and still report success, so without this a file
// cut short would load as a damaged picture.
class ReadPastEndWatch
{
public:
    ReadPastEndWatch();
    ~ReadPastEndWatch();
    ReadPastEndWatch(const ReadPastEndWatch &) = delete;
    ReadPastEndWatch &operator=(const ReadPastEndWatch &) = delete;

    // Whether the file DevIL opened last was read past its end. Clears
    // DevIL's error stack.
    bool ranPastEnd();
};
