/*
 * Checks the conversions between twips and pixels on both axes, in both directions and for
 * negative lengths.
 */
#include "platform/twips.h"

#include <gtest/gtest.h>

// The offscreen test screen has 96 logical dots per inch: 15 twips a pixel.
TEST(Twips, ConvertAtTheScreensDpi)
{
    if (platform::logicalDpiX() != 96.0 || platform::logicalDpiY() != 96.0)
        GTEST_SKIP() << "screen is not 96 DPI";
    struct Case { int twips; int pixels; };
    // Pixels are rounded to the nearest: 7 / 15 is 0.47 and gives 0, 8 / 15 is 0.53 and gives 1,
    // and -8 mirrors that as -1.
    const Case toPixels[] = {{1440, 96}, {720, 48}, {15, 1}, {7, 0}, {8, 1}, {-8, -1}, {0, 0}, {255, 17}};
    for (const Case &c : toPixels) {
        EXPECT_EQ(platform::TwipsToPixelsX(c.twips), c.pixels) << c.twips;
        EXPECT_EQ(platform::TwipsToPixelsY(c.twips), c.pixels) << c.twips;
    }
    const Case toTwips[] = {{1440, 96}, {15, 1}, {0, 0}, {-15, -1}};
    for (const Case &c : toTwips) {
        EXPECT_EQ(platform::PixelsToTwipsX(c.pixels), c.twips) << c.pixels;
        EXPECT_EQ(platform::PixelsToTwipsY(c.pixels), c.twips) << c.pixels;
    }
}
