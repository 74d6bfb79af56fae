#pragma once

namespace garvish {

// A point of the screen space. Which way y grows is said by whoever hands one out: the
// global space has its origin at the bottom left of the main screen and y upwards, the event
// space its origin at the top left of the main screen and y downwards.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace garvish
