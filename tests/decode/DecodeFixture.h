#pragma once

// What the decoder-process tests share: a viewer side holding a small red
// picture that every failure must leave in place, and the programs found
// next to the test.
#include "HalfFloat.h"
#include "ImageLoader.h"
#include "IsolatedDecode.h"
#include "ScopedEnv.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

QString binary(const char *name);

// A decoded picture as RGBA halves, top row first.
std::vector<Half> halvesOf(const DecodedImage &image);

class IsolatedDecode : public ::testing::Test {
protected:
    void SetUp() override;
    void expectStillRed();
    QString writeFile(const char *name, const QByteArray &content);
    // Has the hostile test decoder, confined as `confinement` says, try `act`.
    DecodeOutcome tryHostile(const char *confinement, const char *act, const QByteArray &argument = {},
                             const ShowableCheck &canShow = {});

    QTemporaryDir dir;
    DecodedImage kept;
};
