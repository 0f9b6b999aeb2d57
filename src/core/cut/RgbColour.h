#pragma once

// A colour as plain 8-bit channels, so rules in the core can name colours without QtGui; the
// view that draws it turns it into a QColor.
struct RgbColour {
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const RgbColour &) const = default;
};
