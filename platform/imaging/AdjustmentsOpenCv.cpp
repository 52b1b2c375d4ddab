#include "platform/imaging/AdjustmentsOpenCv.h"

#include "core/Overloaded.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace imaging::adjust {

namespace {

// Rows worked at a time where a step needs room of its own per pixel.
constexpr int kBandRows = 256;

// QImage's RGB32 is B, G, R, A in memory: OpenCV's BGRA.
cv::Mat wrap(const QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
                   size_t(image.bytesPerLine()));
}
cv::Mat wrap(QImage& image)
{
    return cv::Mat(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
}

uchar level(double v)
{
    return cv::saturate_cast<uchar>(v);
}

// Runs `step` band by band: `in` is the source band with `margin` rows more on each side where the
// picture has them, `top` the row of `in` where the output band starts.
template <typename Step> void inBands(const cv::Mat& src, cv::Mat& dst, int margin, Step step)
{
    for (int y0 = 0; y0 < src.rows; y0 += kBandRows) {
        const int y1 = std::min(src.rows, y0 + kBandRows);
        const int a = std::max(0, y0 - margin);
        const int b = std::min(src.rows, y1 + margin);
        cv::Mat out = dst.rowRange(y0, y1);
        step(src.rowRange(a, b), out, y0 - a, y0);
    }
}

// A neighbourhood step on an extended band; only the rows of the output band are kept.
template <typename Filter> void filterInBands(const cv::Mat& src, cv::Mat& dst, int margin, Filter filter)
{
    inBands(src, dst, margin, [&](const cv::Mat& in, cv::Mat& out, int top, int) {
        cv::Mat worked;
        filter(in, worked);
        worked.rowRange(top, top + out.rows).copyTo(out);
    });
}

void lookUp(const cv::Mat& src, cv::Mat& dst, const uchar (&b)[256], const uchar (&g)[256],
            const uchar (&r)[256])
{
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i)
        table.at<cv::Vec4b>(0, i) = cv::Vec4b(b[i], g[i], r[i], uchar(i));
    cv::LUT(src, table, dst);
}

void contrastBrightness(const cv::Mat& src, cv::Mat& dst, const ContrastBrightness& a)
{
    const double gain = (100.0 + std::clamp(a.contrast, -100, 100)) / 100.0;
    uchar t[256];
    for (int i = 0; i < 256; ++i)
        t[i] = level((i - 127.5) * gain + 127.5 + a.brightness);
    lookUp(src, dst, t, t, t);
}

void rgb(const cv::Mat& src, cv::Mat& dst, const Rgb& a)
{
    uchar r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i) {
        r[i] = level(i + a.red);
        g[i] = level(i + a.green);
        b[i] = level(i + a.blue);
    }
    lookUp(src, dst, b, g, r);
}

// Hue, saturation and value or lightness, in OpenCV's full 8-bit hue range (256 steps a turn).
void hueSaturation(const cv::Mat& src, cv::Mat& dst, bool lightness, int hue, int saturation, int third)
{
    const int forward = lightness ? cv::COLOR_BGR2HLS_FULL : cv::COLOR_BGR2HSV_FULL;
    const int back = lightness ? cv::COLOR_HLS2BGR_FULL : cv::COLOR_HSV2BGR_FULL;
    // Channel order: H, S, V for HSV; H, L, S for HLS.
    const int sIndex = lightness ? 2 : 1;
    const int tIndex = lightness ? 1 : 2;
    const int hueShift = int(std::lround(hue * 256.0 / 360.0));
    const double sGain = (100.0 + std::clamp(saturation, -100, 100)) / 100.0;
    inBands(src, dst, 0, [&](const cv::Mat& in, cv::Mat& out, int, int) {
        cv::Mat bgr, hs;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, hs, forward);
        for (int y = 0; y < hs.rows; ++y) {
            auto* p = hs.ptr<cv::Vec3b>(y);
            for (int x = 0; x < hs.cols; ++x) {
                p[x][0] = uchar((p[x][0] + hueShift) & 0xff);
                p[x][sIndex] = level(p[x][sIndex] * sGain);
                // Value and lightness move towards black or white by the percentage.
                const int t = p[x][tIndex];
                p[x][tIndex] =
                    third >= 0 ? level(t + (255 - t) * third / 100.0) : level(t + t * third / 100.0);
            }
        }
        cv::cvtColor(hs, bgr, back);
        cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
    });
}

// The classic equalization table of a histogram of `total` samples.
void equalizationTable(const double (&histogram)[256], double total, uchar (&table)[256])
{
    double first = 0;
    for (double h : histogram)
        if (h > 0) {
            first = h;
            break;
        }
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += histogram[i];
        table[i] = total > first ? level((sum - first) * 255.0 / (total - first)) : uchar(i);
    }
}

void equalize(const cv::Mat& src, cv::Mat& dst, const Equalize& a)
{
    const double total = double(src.rows) * src.cols;
    if (a.eachChannel) {
        double h[3][256] = {};
        for (int y = 0; y < src.rows; ++y) {
            const auto* p = src.ptr<cv::Vec4b>(y);
            for (int x = 0; x < src.cols; ++x)
                for (int c = 0; c < 3; ++c)
                    ++h[c][p[x][c]];
        }
        uchar t[3][256];
        for (int c = 0; c < 3; ++c)
            equalizationTable(h[c], total, t[c]);
        lookUp(src, dst, t[0], t[1], t[2]);
        return;
    }
    // The luminance as YCrCb has it; colour stays.
    double h[256] = {};
    inBands(src, dst, 0, [&](const cv::Mat& in, cv::Mat&, int, int) {
        cv::Mat bgr, ycc;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
        for (int y = 0; y < ycc.rows; ++y) {
            const auto* p = ycc.ptr<cv::Vec3b>(y);
            for (int x = 0; x < ycc.cols; ++x)
                ++h[p[x][0]];
        }
    });
    uchar t[256];
    equalizationTable(h, total, t);
    inBands(src, dst, 0, [&](const cv::Mat& in, cv::Mat& out, int, int) {
        cv::Mat bgr, ycc;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        cv::cvtColor(bgr, ycc, cv::COLOR_BGR2YCrCb);
        for (int y = 0; y < ycc.rows; ++y) {
            auto* p = ycc.ptr<cv::Vec3b>(y);
            for (int x = 0; x < ycc.cols; ++x)
                p[x][0] = t[p[x][0]];
        }
        cv::cvtColor(ycc, bgr, cv::COLOR_YCrCb2BGR);
        cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
    });
}

// Multiplies a spectrum in OpenCV's packed real layout (CCS) by a real, round filter of the
// frequency radius (1 at the highest frequency along an axis).
template <typename Gain> void filterSpectrum(cv::Mat& spectrum, Gain gain)
{
    const int rows = spectrum.rows, cols = spectrum.cols;
    const auto radius = [&](int u, int v) {
        const double fu = double(u) / cols, fv = double(std::min(v, rows - v)) / rows;
        return std::sqrt(fu * fu + fv * fv) * 2.0;
    };
    const auto realColumn = [&](int c) { return c == 0 || (cols % 2 == 0 && c == cols - 1); };
    for (int r = 0; r < rows; ++r) {
        auto* p = spectrum.ptr<float>(r);
        for (int c = 0; c < cols; ++c) {
            int u, v;
            if (realColumn(c)) {
                u = c == 0 ? 0 : cols / 2;
                // Down a real column the rows are packed the same way.
                v = r == 0 ? 0 : (rows % 2 == 0 && r == rows - 1 ? rows / 2 : (r + 1) / 2);
            } else {
                u = (c + 1) / 2;
                v = r;
            }
            p[c] *= float(gain(radius(u, v)));
        }
    }
}

void frequency(const cv::Mat& src, cv::Mat& dst, const Frequency& a)
{
    const double cutoff = std::max(a.cutoff, 0.01) / 100.0;
    const auto gain = [&](double r) {
        if (r == 0.0) return 1.0; // the mean brightness stays
        const double q = r / cutoff;
        const double low = 1.0 / (1.0 + q * q * q * q);
        return a.highPass ? 1.0 - low : low;
    };
    // Sizes the transform is quick for; the margin mirrors the picture. One channel at a time, and
    // only one plane of the transform's size: a photo's full-size copies are what memory runs out of.
    const int rows = cv::getOptimalDFTSize(src.rows), cols = cv::getOptimalDFTSize(src.cols);
    for (int channel = 0; channel < 3; ++channel) {
        cv::Mat spectrum(rows, cols, CV_32F);
        for (int y = 0; y < src.rows; ++y) {
            const auto* p = src.ptr<cv::Vec4b>(y);
            float* q = spectrum.ptr<float>(y);
            for (int x = 0; x < src.cols; ++x)
                q[x] = p[x][channel];
        }
        if (rows != src.rows || cols != src.cols) {
            const cv::Mat inner = spectrum(cv::Rect(0, 0, src.cols, src.rows));
            cv::Mat wide;
            // Isolated: the rest of the plane holds nothing yet.
            cv::copyMakeBorder(inner, wide, 0, rows - src.rows, 0, cols - src.cols,
                               cv::BORDER_REFLECT | cv::BORDER_ISOLATED);
            spectrum = wide;
        }
        cv::dft(spectrum, spectrum);
        filterSpectrum(spectrum, gain);
        cv::idft(spectrum, spectrum, cv::DFT_SCALE | cv::DFT_REAL_OUTPUT);
        for (int y0 = 0; y0 < src.rows; y0 += kBandRows) {
            const int y1 = std::min(src.rows, y0 + kBandRows);
            cv::Mat levels;
            spectrum(cv::Rect(0, y0, src.cols, y1 - y0)).convertTo(levels, CV_8U);
            cv::Mat out = dst.rowRange(y0, y1);
            cv::insertChannel(levels, out, channel);
        }
    }
}

void userFilter(const cv::Mat& src, cv::Mat& dst, const UserFilter& a)
{
    const int size = a.size == 5 ? 5 : 3;
    cv::Mat kernel(size, size, CV_32F);
    const double divisor = a.divisor == 0 ? 1.0 : a.divisor;
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            kernel.at<float>(r, c) = float(a.kernel[size_t(r * size + c)] / divisor);
    filterInBands(src, dst, size / 2, [&](const cv::Mat& in, cv::Mat& out) {
        cv::filter2D(in, out, -1, kernel, cv::Point(-1, -1), a.bias, cv::BORDER_REPLICATE);
    });
}

void bumpMap(const cv::Mat& src, cv::Mat& dst, const BumpMap& a)
{
    const double az = a.azimuth * std::numbers::pi / 180.0;
    const double el = std::clamp(a.elevation, 1, 90) * std::numbers::pi / 180.0;
    const cv::Vec3d light(std::cos(el) * std::cos(az), -std::cos(el) * std::sin(az), std::sin(el));
    // Sobel's gradient is 8 times a level's step per pixel; depth scales the heights.
    const double k = a.depth / (8.0 * 32.0);
    filterInBands(src, dst, 1, [&](const cv::Mat& in, cv::Mat& out) {
        cv::Mat grey, dx, dy;
        cv::cvtColor(in, grey, cv::COLOR_BGRA2GRAY);
        cv::Sobel(grey, dx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REPLICATE);
        cv::Sobel(grey, dy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REPLICATE);
        out.create(in.size(), CV_8UC4);
        for (int y = 0; y < in.rows; ++y) {
            const auto* p = in.ptr<cv::Vec4b>(y);
            const float* gx = dx.ptr<float>(y);
            const float* gy = dy.ptr<float>(y);
            auto* q = out.ptr<cv::Vec4b>(y);
            for (int x = 0; x < in.cols; ++x) {
                const cv::Vec3d n = cv::normalize(cv::Vec3d(-gx[x] * k, -gy[x] * k, 1.0));
                // A flat area keeps its brightness.
                const double shade = std::max(0.0, n.dot(light)) / light[2];
                q[x] = cv::Vec4b(level(p[x][0] * shade), level(p[x][1] * shade), level(p[x][2] * shade), 255);
            }
        }
    });
}

// Each output pixel taken from where `from` says, smoothly; maps are made a band at a time.
template <typename From> void displace(const cv::Mat& src, cv::Mat& dst, From from)
{
    inBands(src, dst, 0, [&](const cv::Mat&, cv::Mat& out, int, int y0) {
        cv::Mat mapX(out.rows, out.cols, CV_32F), mapY(out.rows, out.cols, CV_32F);
        for (int y = 0; y < out.rows; ++y) {
            float* mx = mapX.ptr<float>(y);
            float* my = mapY.ptr<float>(y);
            for (int x = 0; x < out.cols; ++x) {
                const cv::Point2d p = from(x, y0 + y);
                mx[x] = float(p.x);
                my[x] = float(p.y);
            }
        }
        cv::remap(src, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
}

void lens(const cv::Mat& src, cv::Mat& dst, const Lens& a)
{
    const cv::Point2d centre((src.cols - 1) / 2.0, (src.rows - 1) / 2.0);
    const double radius = std::min(src.cols, src.rows) / 2.0 * std::clamp(a.radius, 1, 100) / 100.0;
    const double power = std::max(0.0, a.refraction - 1.0);
    displace(src, dst, [&](int x, int y) {
        const cv::Point2d d = cv::Point2d(x, y) - centre;
        const double r = std::sqrt(d.dot(d));
        if (r >= radius || r == 0.0) return cv::Point2d(x, y);
        return centre + d * std::pow(r / radius, power);
    });
}

void wave(const cv::Mat& src, cv::Mat& dst, const Wave& a)
{
    const double step = 2.0 * std::numbers::pi / std::max(1.0, a.wavelength);
    const double phase = a.phase * std::numbers::pi / 180.0;
    displace(src, dst, [&](int x, int y) {
        if (a.horizontal) return cv::Point2d(x + a.amplitude * std::sin(y * step + phase), y);
        return cv::Point2d(x, y + a.amplitude * std::sin(x * step + phase));
    });
}

void morphology(const cv::Mat& src, cv::Mat& dst, const Morphology& a)
{
    const int size = std::max(1, a.size | 1);
    if (size == 1) {
        src.copyTo(dst);
        return;
    }
    int op = cv::MORPH_ERODE;
    int passes = 1;
    switch (a.operation) {
    case Morphology::Operation::Erode:
        break;
    case Morphology::Operation::Dilate:
        op = cv::MORPH_DILATE;
        break;
    case Morphology::Operation::Open:
        op = cv::MORPH_OPEN;
        passes = 2;
        break;
    case Morphology::Operation::Close:
        op = cv::MORPH_CLOSE;
        passes = 2;
        break;
    }
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
    filterInBands(src, dst, passes * (size / 2), [&](const cv::Mat& in, cv::Mat& out) {
        cv::morphologyEx(in, out, op, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    });
}

QImage rotateFlip(const QImage& picture, const RotateFlip& a, bool keepSize)
{
    const int angle = ((a.angle % 360) + 360) % 360;
    const cv::Mat src = wrap(picture);
    const bool quarter = angle == 90 || angle == 270;
    QImage result(quarter && !keepSize ? picture.height() : picture.width(),
                  quarter && !keepSize ? picture.width() : picture.height(), QImage::Format_RGB32);
    if (result.isNull()) return {};
    cv::Mat dst = wrap(result);
    if (angle == 0) {
        src.copyTo(dst);
    } else if (!keepSize && angle % 90 == 0) {
        cv::rotate(src, dst,
                   angle == 90 ? cv::ROTATE_90_COUNTERCLOCKWISE
                               : (angle == 180 ? cv::ROTATE_180 : cv::ROTATE_90_CLOCKWISE));
    } else {
        const cv::Point2f centre((src.cols - 1) / 2.0f, (src.rows - 1) / 2.0f);
        const cv::Mat turn = cv::getRotationMatrix2D(centre, angle, 1.0);
        cv::warpAffine(src, dst, turn, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar(255, 255, 255, 255));
    }
    if (a.flipHorizontal && a.flipVertical)
        cv::flip(dst, dst, -1);
    else if (a.flipHorizontal)
        cv::flip(dst, dst, 1);
    else if (a.flipVertical)
        cv::flip(dst, dst, 0);
    return result;
}

void makeOpaque(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000u;
    }
}

} // namespace

QImage applyWithOpenCv(const QImage& picture, const Adjustment& adjustment, bool keepSize, QString* problem)
{
    const auto fail = [problem](const QString& why) {
        if (problem) *problem = why;
        return QImage();
    };
    const QString noMemory = QStringLiteral("falta memória para a imagem");
    if (picture.isNull()) return fail(QStringLiteral("não há imagem"));
    if (changesNothing(adjustment)) return picture.convertToFormat(QImage::Format_RGB32);
    try {
        const QImage source = picture.format() == QImage::Format_RGB32
                                  ? picture
                                  : picture.convertToFormat(QImage::Format_RGB32);
        if (const auto* turn = std::get_if<RotateFlip>(&adjustment)) {
            const QImage turned = rotateFlip(source, *turn, keepSize);
            return turned.isNull() ? fail(noMemory) : turned;
        }
        if (source.isNull()) return fail(noMemory);
        QImage result(source.size(), QImage::Format_RGB32);
        if (result.isNull()) return fail(noMemory);
        const cv::Mat src = wrap(source);
        cv::Mat dst = wrap(result);
        std::visit(Overloaded{
                       [&](const ContrastBrightness& a) { contrastBrightness(src, dst, a); },
                       [&](const Hsv& a) { hueSaturation(src, dst, false, a.hue, a.saturation, a.value); },
                       [&](const Hsl& a) { hueSaturation(src, dst, true, a.hue, a.saturation, a.lightness); },
                       [&](const Rgb& a) { rgb(src, dst, a); },
                       [&](const Equalize& a) { equalize(src, dst, a); },
                       [&](const Frequency& a) { frequency(src, dst, a); },
                       [&](const UserFilter& a) { userFilter(src, dst, a); },
                       [&](const BumpMap& a) { bumpMap(src, dst, a); },
                       [&](const Lens& a) { lens(src, dst, a); },
                       [&](const Wave& a) { wave(src, dst, a); },
                       [&](const Morphology& a) { morphology(src, dst, a); },
                       [&](const RotateFlip&) {},
                   },
                   adjustment);
        // The steps that work all four channels, or leave alpha unset.
        if (std::holds_alternative<UserFilter>(adjustment) || std::holds_alternative<Frequency>(adjustment))
            makeOpaque(result);
        return result;
    } catch (const cv::Exception& e) {
        return fail(
            QStringLiteral("erro no processamento da imagem (%1)").arg(QString::fromStdString(e.msg)));
    } catch (const std::bad_alloc&) {
        return fail(noMemory);
    }
}

} // namespace imaging::adjust
