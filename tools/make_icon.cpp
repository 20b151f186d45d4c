// Generates res/Trevelyx.ico: the same picture, a blue crosshair with a grey arrow pointer whose
// tip sits on the crossing point, as 32-bit images with real alpha at every size the shell asks
// for at 96 to 192 DPI (16 to 64 pixels). Each size is drawn for itself, its lines on whole pixels,
// rather than shrunk from the largest, so that it stays sharp.
//   g++ -std=c++17 -O2 tools/make_icon.cpp -lz -o make_icon && ./make_icon res/Trevelyx.ico
// (zlib: apt-get install zlib1g-dev.) Portable on purpose (no Windows headers): each entry is a
// PNG (RGBA, not premultiplied), which LoadImage and the shell read since Windows Vista; a PNG
// is a tenth the size of the same image as an uncompressed 32-bit DIB with its AND mask.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <zlib.h>

namespace {

constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64};
constexpr int kDesignSize = 48;  // the picture's own grid; the other sizes scale it
constexpr int kSub = 4;          // supersampling per axis, for smooth arrow edges

struct Rgba {
    double r, g, b, a;
};

struct Pt {
    double x, y;
};

// On the 48-pixel grid: crossing point = arrow tip, at pixel (18, 18); lines 3 px thick, nearly
// spanning the whole icon.
constexpr int kCrossPixel = 18;
constexpr int kThickness = 3;
constexpr int kLineFrom = 2, kLineTo = 46;

const Rgba kBlue{0, 0, 255, 1};
const Rgba kGrey{128, 128, 128, 1};
const Rgba kOutline{24, 24, 24, 1};
const Rgba kClear{0, 0, 0, 0};

// Classic arrow pointer, tip at the origin, pointing up-left.
const Pt kArrowShape[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
constexpr double kArrowScale = 1.35;
constexpr double kOutlineWidth = 1.0;  // in pixels of the image being drawn, at every size

// The picture at one size, in that image's pixels: the lines snapped to whole pixels.
struct Geometry {
    double cross;      // centre of the crossing pixel (or pixel pair)
    double halfThick;  // half the line thickness, a whole number of pixels in all
    double lineFrom, lineTo;
    double outlineWidth;
    std::vector<Pt> arrow;
};

Geometry geometryFor(int size) {
    const double scale = double(size) / kDesignSize;
    Geometry g;
    const int thickness = std::max(1, int(std::lround(kThickness * scale)));
    const int first = int(std::lround((kCrossPixel + 0.5) * scale - thickness / 2.0));
    g.halfThick = thickness / 2.0;
    g.cross = first + g.halfThick;
    g.lineFrom = std::lround(kLineFrom * scale);
    g.lineTo = std::lround(kLineTo * scale);
    g.outlineWidth = kOutlineWidth;
    for (const Pt& p : kArrowShape)
        g.arrow.push_back({g.cross + p.x * kArrowScale * scale, g.cross + p.y * kArrowScale * scale});
    return g;
}

bool insidePolygon(const std::vector<Pt>& poly, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

double distanceToSegment(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double distanceToOutline(const std::vector<Pt>& poly, Pt p) {
    double best = 1e9;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        best = std::min(best, distanceToSegment(p, poly[j], poly[i]));
    return best;
}

bool onLine(const Geometry& g, double x, double y) {
    const bool vertical = std::fabs(x - g.cross) < g.halfThick && y >= g.lineFrom && y < g.lineTo;
    const bool horizontal = std::fabs(y - g.cross) < g.halfThick && x >= g.lineFrom && x < g.lineTo;
    return vertical || horizontal;
}

// Colour of the picture at one (sub)sample point; the arrow is drawn over the lines.
Rgba sample(const Geometry& g, double x, double y) {
    if (insidePolygon(g.arrow, x, y))
        return distanceToOutline(g.arrow, {x, y}) < g.outlineWidth ? kOutline : kGrey;
    return onLine(g, x, y) ? kBlue : kClear;
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The picture at one size: top-down RGBA rows, colour not premultiplied.
std::vector<uint8_t> renderRgba(int size) {
    // Render with supersampling; average premultiplied colour, then un-premultiply.
    const Geometry g = geometryFor(size);
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double r = 0, gr = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = sample(g, px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub);
                    r += c.r * c.a;
                    gr += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* p = &rgba[(size_t(py) * size + px) * 4];
            if (a > 0) {
                p[0] = uint8_t(std::lround(r / a));
                p[1] = uint8_t(std::lround(gr / a));
                p[2] = uint8_t(std::lround(b / a));
                p[3] = uint8_t(std::lround(255.0 * a / (kSub * kSub)));
            }  // else stays fully transparent black
        }
    }
    return rgba;
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows with one PNG filter type (0 none, 1 sub, 2 up, 3 average, 4 Paeth) in front of each.
std::vector<uint8_t> filtered(const std::vector<uint8_t>& rgba, int size, uint8_t type) {
    constexpr int kBpp = 4;
    const size_t stride = size_t(size) * kBpp;
    std::vector<uint8_t> out;
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = &rgba[y * stride];
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        out.push_back(type);
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= kBpp ? row[i - kBpp] : 0, b = up ? up[i] : 0;
            const int c = up && i >= kBpp ? up[i - kBpp] : 0;
            const int predicted = type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : type == 4 ? paeth(a, b, c) : 0;
            out.push_back(uint8_t(row[i] - predicted));
        }
    }
    return out;
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, uint32_t(crc32(0, &out[start], uInt(out.size() - start))));
}

// One image as an ICO entry's data: a PNG, with whichever filter type compresses it best.
std::vector<uint8_t> renderImage(int size) {
    const std::vector<uint8_t> rgba = renderRgba(size);
    std::vector<uint8_t> best;
    for (uint8_t type = 0; type <= 4; ++type) {
        const std::vector<uint8_t> raw = filtered(rgba, size, type);
        uLongf length = compressBound(uLong(raw.size()));
        std::vector<uint8_t> packed(length);
        if (compress2(packed.data(), &length, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
            std::fprintf(stderr, "zlib failed\n");
            std::exit(1);
        }
        packed.resize(length);
        if (best.empty() || packed.size() < best.size()) best = std::move(packed);
    }

    static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(std::begin(kSignature), std::end(kSignature));
    std::vector<uint8_t> header;
    put32be(header, uint32_t(size));
    put32be(header, uint32_t(size));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // colour type: RGBA
    header.push_back(0);  // deflate
    header.push_back(0);  // standard filters
    header.push_back(0);  // not interlaced
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", best);
    putChunk(out, "IEND", {});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ico>\n", argv[0]);
        return 2;
    }

    std::vector<std::vector<uint8_t>> images;
    for (int size : kSizes) images.push_back(renderImage(size));

    std::vector<uint8_t> out;
    // ICONDIR
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, unsigned(images.size()));
    // ICONDIRENTRYs, then the images in the same order
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(uint8_t(kSizes[i]));  // width
        out.push_back(uint8_t(kSizes[i]));  // height
        out.push_back(0);                   // colour count (0 for >= 8 bpp)
        out.push_back(0);                   // reserved
        put16(out, 1);                      // planes
        put16(out, 32);                     // bits per pixel
        put32(out, uint32_t(images[i].size()));
        put32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
