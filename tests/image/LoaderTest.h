#pragma once

#include "DevilState.h"
#include "ImageLoader.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

// Every loader test starts from an initialised library and a fresh directory,
// and ends with image 0 bound and no image left behind besides the ones that
// were there before.
class LoaderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes bytes into the test directory and returns the file's path.
    QString fileWith(const QString &name, const QByteArray &bytes);

    QTemporaryDir dir;
    std::vector<unsigned> namesBefore;
};

// The pixels of an upload as bytes, bytesPerPixel each.
QByteArray uploadBytes(const PixelUpload &upload, int bytesPerPixel);
