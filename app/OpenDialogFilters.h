#pragma once

#include <QString>
#include <QStringList>

// The open dialog's filters, in the order it offers them: the first is the
// one it starts with, the second names what else the decoders read (OpenEXR
// and the other spellings of known formats). The build reads this file too:
// the desktop entry announces the MIME type of every file name pattern here
// (desktop/mime-types.txt maps them), so a format added here reaches file
// managers as well.
constexpr const char *kOpenDialogFilters[] = {
    "Image Files (*.bmp *.cut *.jpg *.pcd *.pcx *.png *.tga *.tif *.gif *.dds *.dcx *.psd *.hdr)",
    "More Image Files (*.exr *.tiff *.jpeg *.dib *.targa)",
    "All files (*)",
};

// The filters as the open dialogs and the folder listing take them.
inline QStringList openDialogFilters()
{
    QStringList filters;
    for (const char *filter : kOpenDialogFilters)
        filters << QString::fromLatin1(filter);
    return filters;
}
