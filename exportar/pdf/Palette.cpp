#include "exportar/pdf/Palette.h"

#include <cstdlib>

namespace pagepalette {

namespace {

constexpr int CubeLevels = 6;
constexpr int CubeStep = 51;
constexpr int GreyCount = 40;
constexpr int GreysPerInterval = GreyCount / (CubeLevels - 1);

struct Tables
{
    std::array<Rgb, 256> colours{};
    std::array<quint8, 256> cubeR{}, cubeG{}, cubeB{}; // index contribution of each channel value
    std::array<int, 256> cubeError{};                  // squared distance to the nearest cube level
    std::array<quint8, 766> greyValue{};               // nearest grey by r + g + b
    std::array<quint8, 766> greyIndex{};
    std::array<int, 511> square{}; // square[d + 255] = d * d

    Tables()
    {
        for (int r = 0; r < CubeLevels; ++r)
            for (int g = 0; g < CubeLevels; ++g)
                for (int b = 0; b < CubeLevels; ++b)
                    colours[r * 36 + g * 6 + b] = {quint8(r * CubeStep), quint8(g * CubeStep),
                                                   quint8(b * CubeStep)};
        // Every grey of the ramp, with its palette index: the cube's greys and the extra ones.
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
                colours[extra] = {quint8(v), quint8(v), quint8(v)};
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
            // The grey nearest to a colour is the one nearest to its mean.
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

const std::array<Rgb, 256>& colours()
{
    return tables().colours;
}

void map(const uchar* rgb, int count, uchar* indices)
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

} // namespace pagepalette
