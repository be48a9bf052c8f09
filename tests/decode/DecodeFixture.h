#pragma once

// What the decoder-process tests share: a viewer side holding a small red
// picture in image 0 that every failure must leave in place, and the
// programs found next to the test.
#include "ImageLoader.h"
#include "IsolatedDecode.h"
#include "ScopedEnv.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString binary(const char *name);

class IsolatedDecode : public ::testing::Test {
protected:
    void SetUp() override;
    void expectImage0StillRed();
    QString writeFile(const char *name, const QByteArray &content);

    QTemporaryDir dir;
};
