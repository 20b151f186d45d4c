// Generates the OK and Cancel buttons' glyphs in res/: a green check mark and a red cross at every
// size the DPIs we ship for need: 18 pixels at 96 DPI, 23 at 120, 27 at 144, 36 at 192. Each size
// is drawn for itself from the strokes on the 18-pixel grid, not shrunk from the largest, so that
// it stays sharp.
//   g++ -std=c++17 -O2 tools/make_glyphs.cpp -o make_glyphs && ./make_glyphs res
// writes res/glyph-ok-<size>.bmp and res/glyph-cancel-<size>.bmp; res/Trevelyx.rc ships them and
// src/kit/buttons.cpp loads the one for the system DPI and makes the disabled twin from it there
// (the shape in grey with a white highlight one pixel down and to the right), which costs less
// than shipping the twin.
// Portable on purpose (no Windows headers): each file is a plain 32-bit BMP (BITMAPFILEHEADER,
// BITMAPINFOHEADER, bottom-up BGRA rows) whose pixels are premultiplied by their alpha, ready for
// AlphaBlend once LoadImage has made a DIB section of it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {18, 23, 27, 36};
constexpr double kDesignSize = 18;  // the grid the strokes are given on
constexpr int kSub = 4;             // supersampling per axis, for smooth strokes

struct Pt {
    double x, y;
};
struct Segment {
    Pt a, b;
};
struct Rgb {
    int r, g, b;
};

struct Glyph {
    const char* name;
    std::vector<Segment> strokes;
    double width;  // stroke width on the design grid
    Rgb colour;
};

const Glyph kGlyphs[] = {
    {"ok", {{{3.5, 9.5}, {7.5, 13.5}}, {{7.5, 13.5}, {15.0, 4.5}}}, 3.2, {0, 150, 0}},
    {"cancel", {{{4.5, 4.5}, {13.5, 13.5}}, {{13.5, 4.5}, {4.5, 13.5}}}, 3.0, {210, 0, 0}},
};

double distanceToSegment(Pt p, const Segment& s) {
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = s.a.x + t * dx - p.x, ey = s.a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// 0xAARRGGBB, the colour premultiplied by alpha.
uint32_t premultiplied(const Rgb& c, int alpha) {
    const auto channel = [alpha](int v) { return uint32_t(v * alpha / 255); };
    return uint32_t(alpha) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The image, top row first.
std::vector<uint32_t> renderGlyph(const Glyph& glyph, int size) {
    std::vector<uint32_t> image(size_t(size) * size, 0);
    const double scale = size / kDesignSize;
    std::vector<Segment> strokes;
    for (const Segment& s : glyph.strokes)
        strokes.push_back({{s.a.x * scale, s.a.y * scale}, {s.b.x * scale, s.b.y * scale}});
    const double halfWidth = glyph.width * scale / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            for (int j = 0; j < kSub; ++j) {
                for (int i = 0; i < kSub; ++i) {
                    const Pt p{x + (i + 0.5) / kSub, y + (j + 0.5) / kSub};
                    covered += std::any_of(strokes.begin(), strokes.end(),
                                           [&](const Segment& s) { return distanceToSegment(p, s) <= halfWidth; });
                }
            }
            image[size_t(y) * size + x] = premultiplied(glyph.colour, covered * 255 / (kSub * kSub));
        }
    }
    return image;
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t((v >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::vector<uint8_t> bmpFile(const std::vector<uint32_t>& pixels, int width, int height) {
    constexpr uint32_t kHeaders = 14 + 40;
    const uint32_t bytes = uint32_t(width) * height * 4;
    std::vector<uint8_t> out;
    // BITMAPFILEHEADER
    out.push_back('B');
    out.push_back('M');
    put32(out, kHeaders + bytes);
    put32(out, 0);  // reserved
    put32(out, kHeaders);
    // BITMAPINFOHEADER
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));  // positive: bottom-up
    put16(out, 1);                 // planes
    put16(out, 32);                // bits per pixel
    put32(out, 0);                 // BI_RGB
    put32(out, bytes);
    put32(out, 0);  // resolution: not given
    put32(out, 0);
    put32(out, 0);  // colour table: none
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) put32(out, pixels[size_t(y) * width + x]);
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    for (const Glyph& glyph : kGlyphs) {
        for (int size : kSizes) {
            const std::string path = std::string(argv[1]) + "/glyph-" + glyph.name + "-" + std::to_string(size) + ".bmp";
            if (!writeFile(path, bmpFile(renderGlyph(glyph, size), size, size))) return 1;
        }
    }
    return 0;
}
