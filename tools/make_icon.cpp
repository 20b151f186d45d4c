// Generates res/Trevelyx.ico: a single 48x48 32-bit image with real alpha, showing a blue
// crosshair with a grey arrow pointer whose tip sits on the crossing point.
//   g++ -std=c++17 -O2 tools/make_icon.cpp -o make_icon && ./make_icon res/Trevelyx.ico
// Portable on purpose (no Windows headers): the icon is written byte by byte as a classic
// BMP-in-ICO entry (BITMAPINFOHEADER, bottom-up BGRA pixels, then the 1-bpp AND mask).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSize = 48;
constexpr int kSub = 4;  // supersampling per axis, for smooth arrow edges

struct Rgba {
    double r, g, b, a;
};

struct Pt {
    double x, y;
};

// Crossing point = arrow tip, at the centre of pixel (18, 18).
constexpr double kCross = 18.5;
constexpr double kHalfThick = 1.5;             // lines are 3 px thick
constexpr double kLineFrom = 2.0, kLineTo = 46.0;  // lines nearly span the whole icon

const Rgba kBlue{0, 0, 255, 1};
const Rgba kGrey{128, 128, 128, 1};
const Rgba kOutline{24, 24, 24, 1};
const Rgba kClear{0, 0, 0, 0};

// Classic arrow pointer, tip at the origin, pointing up-left.
const Pt kArrowShape[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
constexpr double kArrowScale = 1.35;
constexpr double kOutlineWidth = 1.0;

std::vector<Pt> arrowPolygon() {
    std::vector<Pt> poly;
    for (const Pt& p : kArrowShape)
        poly.push_back({kCross + p.x * kArrowScale, kCross + p.y * kArrowScale});
    return poly;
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

bool onLine(double x, double y) {
    const bool vertical = std::fabs(x - kCross) < kHalfThick && y >= kLineFrom && y < kLineTo;
    const bool horizontal = std::fabs(y - kCross) < kHalfThick && x >= kLineFrom && x < kLineTo;
    return vertical || horizontal;
}

// Colour of the picture at one (sub)sample point; the arrow is drawn over the lines.
Rgba sample(const std::vector<Pt>& arrow, double x, double y) {
    if (insidePolygon(arrow, x, y))
        return distanceToOutline(arrow, {x, y}) < kOutlineWidth ? kOutline : kGrey;
    return onLine(x, y) ? kBlue : kClear;
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ico>\n", argv[0]);
        return 2;
    }

    // Render with supersampling; average premultiplied colour, then un-premultiply.
    const std::vector<Pt> arrow = arrowPolygon();
    std::vector<uint8_t> bgra(kSize * kSize * 4);  // top-down while drawing
    for (int py = 0; py < kSize; ++py) {
        for (int px = 0; px < kSize; ++px) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = sample(arrow, px + (sx + 0.5) / kSub, py + (sy + 0.5) / kSub);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            uint8_t* p = &bgra[(py * kSize + px) * 4];
            if (a > 0) {
                p[0] = uint8_t(std::lround(b / a));
                p[1] = uint8_t(std::lround(g / a));
                p[2] = uint8_t(std::lround(r / a));
                p[3] = uint8_t(std::lround(255.0 * a / (kSub * kSub)));
            }  // else stays fully transparent black
        }
    }

    const uint32_t maskStride = ((kSize + 31) / 32) * 4;
    const uint32_t xorBytes = kSize * kSize * 4;
    const uint32_t andBytes = maskStride * kSize;
    const uint32_t imageBytes = 40 + xorBytes + andBytes;

    std::vector<uint8_t> out;
    // ICONDIR
    put16(out, 0);  // reserved
    put16(out, 1);  // type: icon
    put16(out, 1);  // one image
    // ICONDIRENTRY
    out.push_back(kSize);  // width
    out.push_back(kSize);  // height
    out.push_back(0);      // colour count (0 for >= 8 bpp)
    out.push_back(0);      // reserved
    put16(out, 1);         // planes
    put16(out, 32);        // bits per pixel
    put32(out, imageBytes);
    put32(out, 6 + 16);  // offset of the image data
    // BITMAPINFOHEADER (height covers XOR + AND bitmaps)
    put32(out, 40);
    put32(out, kSize);
    put32(out, kSize * 2);
    put16(out, 1);   // planes
    put16(out, 32);  // bits per pixel
    put32(out, 0);   // BI_RGB
    put32(out, xorBytes + andBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // XOR bitmap, bottom-up
    for (int y = kSize - 1; y >= 0; --y)
        out.insert(out.end(), bgra.begin() + y * kSize * 4, bgra.begin() + (y + 1) * kSize * 4);
    // AND mask, bottom-up, bit set where the pixel is fully transparent
    for (int y = kSize - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < kSize; ++x)
            if (bgra[(y * kSize + x) * 4 + 3] == 0)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }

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
