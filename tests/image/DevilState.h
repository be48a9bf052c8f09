#pragma once

// What can be observed of DevIL's images from outside, for tests that must
// show a load changed exactly what it should.
#include <QByteArray>

#include <ostream>
#include <string>
#include <vector>

struct CurrentImage {
    int width = 0;
    int height = 0;
    int format = 0;
    int type = 0;
    std::string info;
    QByteArray data;
};

// The bound image as DevIL describes it, its pixel bytes included.
CurrentImage currentImage();
bool operator==(const CurrentImage &a, const CurrentImage &b);
std::ostream &operator<<(std::ostream &out, const CurrentImage &image);

// Every image name DevIL holds besides image 0.
std::vector<unsigned> liveImageNames();

unsigned boundImageName();
