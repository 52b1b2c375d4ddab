#include "platform/imaging/PagePalette.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

namespace imaging {

namespace {

constexpr int MaxColours = 256;
// On a page that also needs median-cut colours, the flat colours leave them at least this many.
constexpr int MaxFlatColours = 128;
constexpr quint32 NoColour = 0xFFFFFFFFu; // packed colours use 24 bits

inline quint32 packed(const uchar* px)
{
    return quint32(px[0]) << 16 | quint32(px[1]) << 8 | px[2];
}

// Open addressing from a packed colour to a value; entries are never removed.
template <typename Value> class ColourMap
{
public:
    struct Slot
    {
        quint32 key = NoColour;
        Value value{};
    };

    explicit ColourMap(int bits) : m_shift(32 - bits), m_mask((1u << bits) - 1), m_slots(size_t(1) << bits) {}

    Value* find(quint32 rgb)
    {
        for (quint32 i = hash(rgb);; i = (i + 1) & m_mask) {
            if (m_slots[i].key == rgb) return &m_slots[i].value;
            if (m_slots[i].key == NoColour) return nullptr;
        }
    }
    // The colour's value, added when absent; null once the table is as full as it may get.
    Value* insert(quint32 rgb)
    {
        quint32 i = hash(rgb);
        for (; m_slots[i].key != NoColour; i = (i + 1) & m_mask)
            if (m_slots[i].key == rgb) return &m_slots[i].value;
        if (m_size >= m_slots.size() / 4 * 3) return nullptr;
        ++m_size;
        m_slots[i].key = rgb;
        return &m_slots[i].value;
    }
    size_t size() const { return m_size; }
    const std::vector<Slot>& slots() const { return m_slots; }

private:
    quint32 hash(quint32 rgb) const { return (rgb * 2654435761u) >> m_shift; }

    int m_shift;
    quint32 m_mask;
    std::vector<Slot> m_slots;
    size_t m_size = 0;
};

struct Counts
{
    quint32 total = 0; // pixels of the colour, while every colour is still counted
    quint32 flat = 0;  // pixels whose left or upper neighbour has the same colour
};

struct Counted
{
    quint32 rgb;
    Counts counts;
};

// The page's colours, each with its counts; complete is false when the page has more colours
// than a palette holds, and from then on only flat pixels are counted.
struct PageColours
{
    std::vector<Counted> colours;
    bool complete = true;
};

PageColours countColours(const QImage& rgb)
{
    ColourMap<Counts> table(15);
    PageColours page;
    const int w = rgb.width(), h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        const uchar* above = y > 0 ? rgb.constScanLine(y - 1) : nullptr;
        quint32 previous = NoColour;
        Counts* previousCounts = nullptr;
        for (int x = 0; x < w; ++x) {
            const quint32 c = packed(row + 3 * x);
            const bool flat = c == previous || (above && c == packed(above + 3 * x));
            Counts* counts = c == previous ? previousCounts : nullptr;
            if (!counts && (page.complete || flat)) {
                counts = table.insert(c);
                if (page.complete && (!counts || table.size() > MaxColours)) page.complete = false;
            }
            if (counts) {
                ++counts->total;
                if (flat) ++counts->flat;
            }
            previous = c;
            previousCounts = counts;
        }
    }
    for (const auto& slot : table.slots())
        if (slot.key != NoColour) page.colours.push_back({slot.key, slot.value});
    return page;
}

// Median cut over a 5-bit-per-channel histogram, each cut where it leaves the least squared error.
struct Bin
{
    std::array<quint8, 3> key; // the bin's cell
    double count;
    std::array<double, 3> sum;
};

struct Box
{
    int begin;
    int end;
    double error; // squared error of the bins' means around the box's mean
};

double boxError(const std::vector<Bin>& bins, int begin, int end)
{
    double n = 0, spread = 0;
    std::array<double, 3> s{};
    for (int i = begin; i < end; ++i) {
        const Bin& b = bins[size_t(i)];
        n += b.count;
        double q = 0;
        for (int k = 0; k < 3; ++k) {
            s[k] += b.sum[k];
            q += b.sum[k] * b.sum[k];
        }
        spread += q / b.count;
    }
    return spread - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / n;
}

void sortByAxis(std::vector<Bin>& bins, int begin, int end, int axis)
{
    std::sort(bins.begin() + begin, bins.begin() + end,
              [axis](const Bin& a, const Bin& b) { return a.key[size_t(axis)] < b.key[size_t(axis)]; });
}

// Splits the box in two where the halves' means explain the most; the first half is returned.
std::pair<Box, Box> split(std::vector<Bin>& bins, const Box& box)
{
    double n = 0;
    std::array<double, 3> s{};
    for (int i = box.begin; i < box.end; ++i) {
        n += bins[size_t(i)].count;
        for (int k = 0; k < 3; ++k)
            s[k] += bins[size_t(i)].sum[k];
    }
    double best = -1;
    int bestAxis = 0, bestCut = box.begin + 1;
    for (int axis = 0; axis < 3; ++axis) {
        sortByAxis(bins, box.begin, box.end, axis);
        double nl = 0;
        std::array<double, 3> sl{};
        for (int i = box.begin; i + 1 < box.end; ++i) {
            const Bin& b = bins[size_t(i)];
            nl += b.count;
            for (int k = 0; k < 3; ++k)
                sl[k] += b.sum[k];
            if (b.key[size_t(axis)] == bins[size_t(i + 1)].key[size_t(axis)]) continue;
            double gain = 0;
            for (int k = 0; k < 3; ++k)
                gain += sl[k] * sl[k] / nl + (s[k] - sl[k]) * (s[k] - sl[k]) / (n - nl);
            if (gain > best) {
                best = gain;
                bestAxis = axis;
                bestCut = i + 1;
            }
        }
    }
    if (bestAxis != 2) sortByAxis(bins, box.begin, box.end, bestAxis);
    return {{box.begin, bestCut, boxError(bins, box.begin, bestCut)},
            {bestCut, box.end, boxError(bins, bestCut, box.end)}};
}

QList<QRgb> medianCut(std::vector<Bin> bins, int colours)
{
    QList<QRgb> out;
    if (bins.empty() || colours <= 0) return out;
    std::vector<Box> boxes{{0, int(bins.size()), boxError(bins, 0, int(bins.size()))}};
    while (int(boxes.size()) < colours) {
        auto widest = std::max_element(boxes.begin(), boxes.end(),
                                       [](const Box& a, const Box& b) { return a.error < b.error; });
        if (widest->end - widest->begin < 2 || widest->error <= 0) break;
        const auto [first, second] = split(bins, *widest);
        *widest = first;
        boxes.push_back(second);
    }
    for (const Box& box : boxes) {
        double n = 0;
        std::array<double, 3> s{};
        for (int i = box.begin; i < box.end; ++i) {
            n += bins[size_t(i)].count;
            for (int k = 0; k < 3; ++k)
                s[k] += bins[size_t(i)].sum[k];
        }
        const auto channel = [&](int k) { return std::clamp(int(s[size_t(k)] / n + 0.5), 0, 255); };
        out.append(qRgb(channel(0), channel(1), channel(2)));
    }
    return out;
}

// The pixels that no exact entry holds, binned for the median cut.
std::vector<Bin> remainingPixels(const QImage& rgb, ColourMap<int>& exact)
{
    constexpr int Cells = 1 << 15;
    std::vector<quint32> count(Cells);
    std::vector<std::array<quint64, 3>> sum(Cells);
    const int w = rgb.width(), h = rgb.height();
    for (int y = 0; y < h; ++y) {
        const uchar* px = rgb.constScanLine(y);
        quint32 previous = NoColour;
        bool previousExact = false;
        for (int x = 0; x < w; ++x, px += 3) {
            const quint32 c = packed(px);
            if (c != previous) {
                previous = c;
                previousExact = exact.find(c) != nullptr;
            }
            if (previousExact) continue;
            const int cell = (px[0] >> 3) << 10 | (px[1] >> 3) << 5 | px[2] >> 3;
            ++count[size_t(cell)];
            for (int k = 0; k < 3; ++k)
                sum[size_t(cell)][size_t(k)] += px[k];
        }
    }
    std::vector<Bin> bins;
    for (int cell = 0; cell < Cells; ++cell)
        if (count[size_t(cell)] > 0)
            bins.push_back(
                {{quint8(cell >> 10), quint8((cell >> 5) & 31), quint8(cell & 31)},
                 double(count[size_t(cell)]),
                 {double(sum[size_t(cell)][0]), double(sum[size_t(cell)][1]), double(sum[size_t(cell)][2])}});
    return bins;
}

// Nearest palette entry of a colour, remembered per cell of 6 bits a channel: the dithering
// corrects the small error of answering for the cell rather than the colour. The search walks out
// from the colour's green through the entries sorted by green, stopping once green alone is farther.
class Nearest
{
public:
    explicit Nearest(const QList<QRgb>& palette) : m_cache(size_t(1) << 18, Unknown)
    {
        for (int i = 0; i < palette.size(); ++i)
            m_byGreen.push_back({qGreen(palette[i]), qRed(palette[i]), qBlue(palette[i]), i});
        std::sort(m_byGreen.begin(), m_byGreen.end(),
                  [](const Entry& a, const Entry& b) { return a.g != b.g ? a.g < b.g : a.index < b.index; });
    }

    int operator()(int r, int g, int b)
    {
        quint16& cached = m_cache[size_t((r >> 2) << 12 | (g >> 2) << 6 | b >> 2)];
        if (cached == Unknown) cached = quint16(search((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2));
        return cached;
    }

private:
    static constexpr quint16 Unknown = 0xFFFF;
    struct Entry
    {
        int g, r, b, index;
    };

    int search(int r, int g, int b) const
    {
        const int n = int(m_byGreen.size());
        const int start = int(std::lower_bound(m_byGreen.begin(), m_byGreen.end(), g,
                                               [](const Entry& e, int v) { return e.g < v; }) -
                              m_byGreen.begin());
        int best = -1, bestDistance = INT_MAX;
        const auto consider = [&](const Entry& e) {
            const int dr = e.r - r, dg = e.g - g, db = e.b - b;
            const int d = dr * dr + dg * dg + db * db;
            // Ties go to the lower index, whichever side found it first.
            if (d < bestDistance || (d == bestDistance && e.index < best)) {
                bestDistance = d;
                best = e.index;
            }
        };
        for (int up = start, down = start - 1; up < n || down >= 0;) {
            const int du = up < n ? m_byGreen[size_t(up)].g - g : INT_MAX / 2;
            const int dd = down >= 0 ? g - m_byGreen[size_t(down)].g : INT_MAX / 2;
            if (std::min(du, dd) * std::min(du, dd) > bestDistance) break;
            if (du <= dd)
                consider(m_byGreen[size_t(up++)]);
            else
                consider(m_byGreen[size_t(down--)]);
        }
        return best;
    }

    std::vector<Entry> m_byGreen;
    std::vector<quint16> m_cache;
};

// Writes the indices: exact entries as they are, every other pixel Floyd-Steinberg dithered in
// serpentine order. Errors never reach or leave an exact pixel, so flat areas stay clean. The
// error a pixel takes on is bounded: where the palette has nothing near a colour, an unbounded
// error would pile up into stray far-off dots.
constexpr int MaxCarry = 24;

void mapPixels(const QImage& rgb, const QList<QRgb>& palette, ColourMap<int>& exact, QImage& out)
{
    Nearest nearest(palette);
    const int w = rgb.width(), h = rgb.height();
    // Errors in sixteenths, one column of margin on either side.
    std::vector<int> current(size_t(w + 2) * 3), next(size_t(w + 2) * 3);
    for (int y = 0; y < h; ++y) {
        const uchar* row = rgb.constScanLine(y);
        uchar* indices = out.scanLine(y);
        std::fill(next.begin(), next.end(), 0);
        const int step = y % 2 == 0 ? 1 : -1;
        quint32 previous = NoColour;
        int previousIndex = -1;
        for (int i = 0; i < w; ++i) {
            const int x = step > 0 ? i : w - 1 - i;
            const uchar* px = row + 3 * x;
            const quint32 c = packed(px);
            if (c != previous) {
                previous = c;
                const int* index = exact.find(c);
                previousIndex = index ? *index : -1;
            }
            if (previousIndex >= 0) {
                indices[x] = uchar(previousIndex);
                continue;
            }
            const int* e = &current[size_t(x + 1) * 3];
            const auto carried = [&](int k) {
                return std::clamp(px[k] + std::clamp((e[k] + 8) >> 4, -MaxCarry, MaxCarry), 0, 255);
            };
            const int r = carried(0), g = carried(1), b = carried(2);
            const int index = nearest(r, g, b);
            indices[x] = uchar(index);
            const QRgb p = palette[index];
            const int error[3] = {r - qRed(p), g - qGreen(p), b - qBlue(p)};
            int* ahead = &current[size_t(x + 1 + step) * 3];
            int* belowBehind = &next[size_t(x + 1 - step) * 3];
            int* below = &next[size_t(x + 1) * 3];
            int* belowAhead = &next[size_t(x + 1 + step) * 3];
            for (int k = 0; k < 3; ++k) {
                ahead[k] += error[k] * 7;
                belowBehind[k] += error[k] * 3;
                below[k] += error[k] * 5;
                belowAhead[k] += error[k];
            }
        }
        std::swap(current, next);
    }
}

} // namespace

QImage toPagePalette(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QImage out(rgb.size(), QImage::Format_Indexed8);
    if (rgb.isNull() || out.isNull()) return {};
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());

    PageColours page = countColours(rgb);
    const auto byCount = [&page](auto field) {
        std::sort(page.colours.begin(), page.colours.end(), [field](const Counted& a, const Counted& b) {
            const quint32 ca = a.counts.*field, cb = b.counts.*field;
            return ca != cb ? ca > cb : a.rgb < b.rgb;
        });
    };
    QList<QRgb> palette;
    ColourMap<int> exact(10);
    const auto addExact = [&](quint32 rgb) {
        *exact.insert(rgb) = int(palette.size());
        palette.append(0xFF000000u | rgb);
    };
    if (page.complete) {
        byCount(&Counts::total);
        for (const Counted& c : page.colours)
            addExact(c.rgb);
    } else {
        // A colour is flat enough for an entry of its own when it covers a noticeable area.
        const quint32 minFlat = std::max<quint32>(4, quint32(qint64(rgb.width()) * rgb.height() / 8192));
        byCount(&Counts::flat);
        for (const Counted& c : page.colours) {
            if (c.counts.flat < minFlat || palette.size() >= MaxFlatColours) break;
            addExact(c.rgb);
        }
        palette += medianCut(remainingPixels(rgb, exact), MaxColours - int(palette.size()));
    }
    out.setColorTable(palette);
    mapPixels(rgb, palette, exact, out);
    return out;
}

} // namespace imaging
