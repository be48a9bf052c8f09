#pragma once

// What the decoder-process tests share: a viewer side holding a small red
// picture in image 0 that every failure must leave in place, and the
// programs found next to the test.
#include "ImageLoader.h"
#include "IsolatedDecode.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

// Sets an environment variable for one test and puts back what was there:
// a sanitizer run sets the memory limit for the whole suite.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool hadOld_ = false;
    std::string old_;
};

QString binary(const char *name);

class IsolatedDecode : public ::testing::Test {
protected:
    void SetUp() override;
    void expectImage0StillRed();
    QString writeFile(const char *name, const QByteArray &content);

    QTemporaryDir dir;
};
