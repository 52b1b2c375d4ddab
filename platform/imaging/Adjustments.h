#pragma once

#include <QImage>
#include <array>
#include <variant>

// Brightness, colour and effect adjustments of a picture, on OpenCV. Each works on 32-bit pixels
// and keeps them opaque; large pictures are worked in bands of rows, so the only full-size memory
// is the result.
namespace imaging::adjust {

// Contrast in percent (-100 grey .. 100 double), brightness in levels (-255 .. 255).
struct ContrastBrightness
{
    int contrast = 0;
    int brightness = 0;
};
// Hue turned by degrees (-180 .. 180); saturation and value or lightness changed by percent (-100 .. 100).
struct Hsv
{
    int hue = 0;
    int saturation = 0;
    int value = 0;
};
struct Hsl
{
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
};
// Levels added to each channel (-255 .. 255).
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};
// Histogram equalization of the luminance, or of each channel on its own.
struct Equalize
{
    bool eachChannel = false;
};
// Filtering in the frequency domain: a smooth low or high pass whose cutoff is a percentage of the
// highest frequency of the picture. A high pass keeps the mean brightness.
struct Frequency
{
    bool highPass = false;
    double cutoff = 20.0;
};
// A convolution with a 3 x 3 or 5 x 5 kernel (row by row in the first size x size entries), its
// sum divided by `divisor` (0 counts as 1) and `bias` added.
struct UserFilter
{
    int size = 3;
    std::array<int, 25> kernel{};
    int divisor = 1;
    int bias = 0;
};
// Relief lit from a direction: the picture's brightness is taken as height.
struct BumpMap
{
    int azimuth = 135;  // degrees, counter-clockwise from the right
    int elevation = 45; // degrees above the picture, 1 .. 90
    double depth = 3.0; // 1 .. 10
};
// A round lens at the centre: refraction 1 leaves the picture as it is, more magnifies; its radius
// is a percentage of half the smaller side.
struct Lens
{
    double refraction = 1.5;
    int radius = 50;
};
// Rows (horizontal) or columns shifted along a sine; lengths in pixels, phase in degrees.
struct Wave
{
    double amplitude = 10.0;
    double wavelength = 60.0;
    int phase = 0;
    bool horizontal = true;
};
struct Morphology
{
    enum class Operation
    {
        Erode,
        Dilate,
        Open,
        Close
    };
    Operation operation = Operation::Erode;
    int size = 3; // odd, the side of the square structuring element
};
// A turn about the centre (degrees, counter-clockwise), then mirroring.
struct RotateFlip
{
    int angle = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
};

using Adjustment = std::variant<ContrastBrightness, Hsv, Hsl, Rgb, Equalize, Frequency, UserFilter, BumpMap,
                                Lens, Wave, Morphology, RotateFlip>;

// Whether the adjustment leaves every pixel as it is (all its amounts at their neutral values).
bool changesNothing(const Adjustment& adjustment);

// The adjusted picture (RGB32). A quarter or half turn turns the whole picture, its width and height
// trading places, unless `keepSize`; any other turn keeps the size and shows white where no pixel
// comes from. A null picture, or one whose memory cannot be had, gives a null image; `problem` then
// says why (Portuguese), so that the user hears the cause.
QImage apply(const QImage& picture, const Adjustment& adjustment, bool keepSize = false,
             QString* problem = nullptr);

// The adjustment as it should act on a copy of the picture scaled by `factor`, so the copy looks
// like the adjusted picture scaled: lengths in pixels follow the scale. A kernel cannot, and stays.
Adjustment scaled(const Adjustment& adjustment, double factor);

} // namespace imaging::adjust
