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
    const std::vector<Slot>& entries() const { return m_slots; }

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

// Pixels binned by 5 bits a channel for the median cut, with each bin's exact sums.
struct Histogram
{
    static constexpr int Cells = 1 << 15;
    std::vector<quint64> count = std::vector<quint64>(Cells);
    std::vector<std::array<quint64, 3>> sum = std::vector<std::array<quint64, 3>>(Cells);

    static int cell(quint32 rgb) { return int((rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F)); }

    void add(quint32 rgb, quint64 n)
    {
        const auto i = size_t(cell(rgb));
        count[i] += n;
        sum[i][0] += (rgb >> 16) * n;
        sum[i][1] += (rgb >> 8 & 0xFF) * n;
        sum[i][2] += (rgb & 0xFF) * n;
    }
};

// The page's colours with their counts. While complete, every colour of the page is counted. A
// page of more colours than a palette holds counts from then on only its flat pixels as colours;
// everything else goes to the histogram (a flat colour's pixels join it once it gets no entry).
struct PageColours
{
    std::vector<Counted> colours;
    bool complete = true;
    Histogram rest;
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
            if (!counts && (page.complete || flat)) counts = table.insert(c);
            if (page.complete && counts) {
                ++counts->total;
                if (flat) ++counts->flat;
                if (table.size() > MaxColours) {
                    page.complete = false;
                    // What has been counted so far but is not flat joins the histogram.
                    for (const auto& slot : table.entries())
                        if (slot.key != NoColour) page.rest.add(slot.key, slot.value.total - slot.value.flat);
                }
            } else if (flat && counts) {
                ++counts->flat;
            } else {
                page.rest.add(c, 1);
            }
            previous = c;
            previousCounts = counts;
        }
    }
    for (const auto& slot : table.entries())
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

// The pixels of a box's bins and the sum of their colours.
struct BoxTotal
{
    double count = 0;
    std::array<double, 3> sum{};
};
BoxTotal totalOf(const std::vector<Bin>& bins, const Box& box)
{
    BoxTotal t;
    for (int i = box.begin; i < box.end; ++i) {
        t.count += bins[size_t(i)].count;
        for (int k = 0; k < 3; ++k)
            t.sum[size_t(k)] += bins[size_t(i)].sum[size_t(k)];
    }
    return t;
}

// Splits the box in two where the halves' means explain the most; the first half is returned.
std::pair<Box, Box> split(std::vector<Bin>& bins, const Box& box)
{
    const auto [n, s] = totalOf(bins, box);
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
        const auto [n, s] = totalOf(bins, box);
        const auto channel = [&, n = n, &s = s](int k) {
            return std::clamp(int(s[size_t(k)] / n + 0.5), 0, 255);
        };
        out.append(qRgb(channel(0), channel(1), channel(2)));
    }
    return out;
}

std::vector<Bin> binsOf(const Histogram& histogram)
{
    std::vector<Bin> bins;
    for (int cell = 0; cell < Histogram::Cells; ++cell) {
        const auto i = size_t(cell);
        if (histogram.count[i] > 0)
            bins.push_back(
                {{quint8(cell >> 10), quint8((cell >> 5) & 31), quint8(cell & 31)},
                 double(histogram.count[i]),
                 {double(histogram.sum[i][0]), double(histogram.sum[i][1]), double(histogram.sum[i][2])}});
    }
    return bins;
}

// Nearest palette entry of a colour, remembered per cell of 6 bits a channel: the dithering
// corrects the small error of answering for the cell rather than the colour. A cell's answer is
// sought among the candidates of its block of 16 levels a side, kept once the block is first
// used: the entries that can be nearest to some colour of the block (no nearer to the whole block
// than the entry whose farthest corner is nearest).
class Nearest
{
public:
    explicit Nearest(const QList<QRgb>& palette)
        : m_palette(palette), m_cache(size_t(1) << 18, Unknown), m_blocks(size_t(1) << 12, {-1, 0})
    {
        // Each entry's squared distance along one channel to the nearest and the farthest level of
        // each of the 16 blocks of that channel.
        const auto n = size_t(palette.size());
        for (int k = 0; k < 3; ++k)
            for (int block = 0; block < 16; ++block) {
                m_near[size_t(k)][size_t(block)].resize(n);
                m_far[size_t(k)][size_t(block)].resize(n);
                const int low = block * 16, high = low + 15;
                for (size_t i = 0; i < n; ++i) {
                    const int v = int(palette[qsizetype(i)] >> (16 - 8 * k) & 0xFF);
                    const int outside = std::max({low - v, v - high, 0});
                    const int farthest = std::max(v - low, high - v);
                    m_near[size_t(k)][size_t(block)][i] = outside * outside;
                    m_far[size_t(k)][size_t(block)][i] = farthest * farthest;
                }
            }
    }

    int operator()(int r, int g, int b)
    {
        quint16& cached = m_cache[size_t((r >> 2) << 12 | (g >> 2) << 6 | b >> 2)];
        if (cached == Unknown) cached = quint16(search((r & ~3) | 2, (g & ~3) | 2, (b & ~3) | 2));
        return cached;
    }

private:
    static constexpr quint16 Unknown = 0xFFFF;
    struct Block
    {
        int begin; // into m_candidates; -1 until the block is first used
        int count;
    };
    using Distances = std::array<std::array<std::vector<int>, 16>, 3>;

    int search(int r, int g, int b)
    {
        Block& block = m_blocks[size_t((r >> 4) << 8 | (g >> 4) << 4 | b >> 4)];
        if (block.begin < 0) block = candidates(r >> 4, g >> 4, b >> 4);
        int best = 0, bestDistance = INT_MAX;
        // In index order with a strict comparison: ties go to the lower index.
        for (int i = block.begin; i < block.begin + block.count; ++i) {
            const int index = m_candidates[size_t(i)];
            const QRgb p = m_palette[index];
            const int dr = qRed(p) - r, dg = qGreen(p) - g, db = qBlue(p) - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = index;
            }
        }
        return best;
    }

    Block candidates(int br, int bg, int bb)
    {
        const auto n = size_t(m_palette.size());
        const int* nearR = m_near[0][size_t(br)].data();
        const int* nearG = m_near[1][size_t(bg)].data();
        const int* nearB = m_near[2][size_t(bb)].data();
        const int* farR = m_far[0][size_t(br)].data();
        const int* farG = m_far[1][size_t(bg)].data();
        const int* farB = m_far[2][size_t(bb)].data();
        int limit = INT_MAX;
        for (size_t i = 0; i < n; ++i)
            limit = std::min(limit, farR[i] + farG[i] + farB[i]);
        const int begin = int(m_candidates.size());
        for (size_t i = 0; i < n; ++i)
            if (nearR[i] + nearG[i] + nearB[i] <= limit) m_candidates.push_back(quint8(i));
        return {begin, int(m_candidates.size()) - begin};
    }

    const QList<QRgb>& m_palette;
    std::vector<quint16> m_cache;
    std::vector<Block> m_blocks;
    std::vector<quint8> m_candidates;
    Distances m_near, m_far;
};

// The colours with entries of their own, each with its index. Most pixels of a photograph are
// none of them: a mark per histogram cell answers those without a look-up.
class ExactColours
{
public:
    void add(quint32 rgb, int index)
    {
        *m_indices.insert(rgb) = index;
        m_cells[size_t(Histogram::cell(rgb))] = 1;
    }
    qsizetype size() const { return qsizetype(m_indices.size()); }
    int find(quint32 rgb)
    {
        if (!m_cells[size_t(Histogram::cell(rgb))]) return -1;
        const int* index = m_indices.find(rgb);
        return index ? *index : -1;
    }

private:
    ColourMap<int> m_indices{10};
    std::vector<quint8> m_cells = std::vector<quint8>(Histogram::Cells);
};

// Writes the indices: exact entries as they are, every other pixel Floyd-Steinberg dithered in
// serpentine order. Errors never reach or leave an exact pixel, so flat areas stay clean. The
// error a pixel takes on is bounded: where the palette has nothing near a colour, an unbounded
// error would pile up into stray far-off dots.
constexpr int MaxCarry = 24;

void mapPixels(const QImage& rgb, const QList<QRgb>& palette, ExactColours& exact, QImage& out)
{
    const int w = rgb.width(), h = rgb.height();
    if (palette.size() == exact.size()) {
        // Every colour has its entry: nothing to dither.
        for (int y = 0; y < h; ++y) {
            const uchar* px = rgb.constScanLine(y);
            uchar* indices = out.scanLine(y);
            quint32 previous = NoColour;
            int index = 0;
            for (int x = 0; x < w; ++x, px += 3) {
                const quint32 c = packed(px);
                if (c != previous) {
                    previous = c;
                    index = exact.find(c);
                }
                indices[x] = uchar(index);
            }
        }
        return;
    }
    Nearest nearest(palette);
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
                previousIndex = exact.find(c);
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
    QList<QRgb> palette;
    ExactColours exact;
    const auto addExact = [&](quint32 rgb) {
        exact.add(rgb, int(palette.size()));
        palette.append(0xFF000000u | rgb);
    };
    const auto byCount = [](auto field) {
        return [field](const Counted& a, const Counted& b) {
            const quint32 ca = a.counts.*field, cb = b.counts.*field;
            return ca != cb ? ca > cb : a.rgb < b.rgb;
        };
    };
    if (page.complete) {
        std::sort(page.colours.begin(), page.colours.end(), byCount(&Counts::total));
        for (const Counted& c : page.colours)
            addExact(c.rgb);
    } else {
        // A colour is flat enough for an entry of its own when it covers a noticeable area; only
        // those are ranked, as a photograph may leave thousands that are not.
        const quint32 minFlat = std::max<quint32>(4, quint32(qint64(rgb.width()) * rgb.height() / 8192));
        const auto flatEnough =
            std::partition(page.colours.begin(), page.colours.end(),
                           [minFlat](const Counted& c) { return c.counts.flat >= minFlat; });
        std::sort(page.colours.begin(), flatEnough, byCount(&Counts::flat));
        const auto own =
            page.colours.begin() + std::min<qsizetype>(flatEnough - page.colours.begin(), MaxFlatColours);
        for (auto c = page.colours.begin(); c != own; ++c)
            addExact(c->rgb);
        // The flat pixels of colours without an entry go with the rest of the photograph.
        for (auto c = own; c != page.colours.end(); ++c)
            page.rest.add(c->rgb, c->counts.flat);
        palette += medianCut(binsOf(page.rest), MaxColours - int(palette.size()));
    }
    out.setColorTable(palette);
    mapPixels(rgb, palette, exact, out);
    return out;
}

} // namespace imaging
