#include "platform/imaging/PagePalette.h"

#include <array>
#include <cstdlib>

namespace imaging {

namespace {

constexpr int CubeLevels = 6;
constexpr int CubeStep = 51;
constexpr int GreyCount = 40;
constexpr int GreysPerInterval = GreyCount / (CubeLevels - 1);

// The nearest colour splits in two exact searches: the cube is a grid, so its nearest colour is
// each channel's nearest level; the nearest grey is the one nearest to the colour's mean. The
// better of the two is the nearest of the whole palette.
struct Tables
{
    QList<QRgb> colours;
    std::array<quint8, 256> cubeR{}, cubeG{}, cubeB{}; // index contribution of each channel value
    std::array<int, 256> cubeError{};                  // squared distance to the nearest cube level
    std::array<quint8, 766> greyValue{};               // nearest grey by r + g + b
    std::array<quint8, 766> greyIndex{};
    std::array<int, 511> square{}; // square[d + 255] = d * d

    Tables()
    {
        colours.resize(256);
        for (int r = 0; r < CubeLevels; ++r)
            for (int g = 0; g < CubeLevels; ++g)
                for (int b = 0; b < CubeLevels; ++b)
                    colours[r * 36 + g * 6 + b] = qRgb(r * CubeStep, g * CubeStep, b * CubeStep);
        // Every grey of the ramp, with its palette index: the cube's greys and the extra ones,
        // rounded to the nearest level so the steps stay even.
        std::array<int, 46> rampValue{};
        std::array<int, 46> rampIndex{};
        int n = 0;
        int extra = 216;
        for (int level = 0; level < CubeLevels; ++level) {
            rampValue[n] = level * CubeStep;
            rampIndex[n++] = level * 43; // r = g = b = level: level * (36 + 6 + 1)
            if (level == CubeLevels - 1) break;
            for (int j = 1; j <= GreysPerInterval; ++j) {
                const int v =
                    (level * CubeStep * (GreysPerInterval + 1) + j * CubeStep + (GreysPerInterval + 1) / 2) /
                    (GreysPerInterval + 1);
                colours[extra] = qRgb(v, v, v);
                rampValue[n] = v;
                rampIndex[n++] = extra++;
            }
        }
        for (int v = 0; v < 256; ++v) {
            const int level = (v + CubeStep / 2) / CubeStep;
            cubeR[v] = quint8(level * 36);
            cubeG[v] = quint8(level * 6);
            cubeB[v] = quint8(level);
            const int d = v - level * CubeStep;
            cubeError[v] = d * d;
        }
        for (int sum = 0; sum <= 765; ++sum) {
            int best = 0;
            for (int i = 1; i < n; ++i)
                if (std::abs(3 * rampValue[i] - sum) < std::abs(3 * rampValue[best] - sum)) best = i;
            greyValue[sum] = quint8(rampValue[best]);
            greyIndex[sum] = quint8(rampIndex[best]);
        }
        for (int d = -255; d <= 255; ++d)
            square[d + 255] = d * d;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

} // namespace

const QList<QRgb>& pagePalette()
{
    return tables().colours;
}

void mapToPagePalette(const uchar* rgb, int count, uchar* indices)
{
    const Tables& t = tables();
    // Page rasters are mostly runs of one colour (paper, text strokes): reuse the last answer.
    int lastR = -1, lastG = -1, lastB = -1;
    uchar last = 0;
    for (int i = 0; i < count; ++i, rgb += 3) {
        const int r = rgb[0], g = rgb[1], b = rgb[2];
        if (r == lastR && g == lastG && b == lastB) {
            indices[i] = last;
            continue;
        }
        const int sum = r + g + b;
        const int grey = t.greyValue[sum];
        const int greyError = t.square[r - grey + 255] + t.square[g - grey + 255] + t.square[b - grey + 255];
        const int cubeError = t.cubeError[r] + t.cubeError[g] + t.cubeError[b];
        last = cubeError <= greyError ? uchar(t.cubeR[r] + t.cubeG[g] + t.cubeB[b]) : t.greyIndex[sum];
        indices[i] = last;
        lastR = r;
        lastG = g;
        lastB = b;
    }
}

QImage toPagePalette(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    if (out.isNull()) return out;
    out.setColorTable(pagePalette());
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y)
        mapToPagePalette(rgb.constScanLine(y), rgb.width(), out.scanLine(y));
    return out;
}

} // namespace imaging
