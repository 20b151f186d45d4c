// Checks the resources compiled into the running executable (res/Trevelyx.rc): the application
// icon, the version record and the manifest, through the same Win32 calls Windows itself uses.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kit/graphics.h"
#include "res/resource.h"

namespace {

// Spelled out with MAKEINTRESOURCEW so the tests do not depend on UNICODE being defined.
const LPCWSTR kTypeGroupIcon = MAKEINTRESOURCEW(14);  // RT_GROUP_ICON
const LPCWSTR kTypeManifest = MAKEINTRESOURCEW(24);   // RT_MANIFEST
const LPCWSTR kManifestId = MAKEINTRESOURCEW(1);      // CREATEPROCESS_MANIFEST_RESOURCE_ID

constexpr int kIconSize = 48;
// Every size the shell asks for between 96 and 192 DPI: small and large icons, the notice's image.
constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64};
constexpr std::uint32_t kBackgroundPixel = 0x00FF00FF;  // magenta (absent from the icon) in a 32-bit DIB

struct Rgb {
    int r, g, b;
};

std::string describe(const Rgb& c) {
    return "RGB(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

bool isBackground(const Rgb& c) { return c.r == 255 && c.g == 0 && c.b == 255; }
bool isBlue(const Rgb& c) { return c.b >= 200 && c.r <= 60 && c.g <= 60; }
bool isGrey(const Rgb& c) {
    return c.r >= 96 && c.r <= 160 && std::abs(c.r - c.g) <= 12 && std::abs(c.g - c.b) <= 12;
}

// Draws the icon with DrawIconEx(DI_NORMAL) onto a top-down 32-bit DIB filled with kBackgroundPixel
// and returns its pixels, row by row.
std::vector<Rgb> renderOnBackground(HICON icon, int size = kIconSize) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;

    std::vector<Rgb> pixels;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return pixels;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib && bits) {
        auto* px = static_cast<std::uint32_t*>(bits);
        for (int i = 0; i < size * size; ++i) px[i] = kBackgroundPixel;
        HGDIOBJ old = SelectObject(dc, dib);
        if (DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL)) {
            GdiFlush();
            for (int i = 0; i < size * size; ++i)
                pixels.push_back({int((px[i] >> 16) & 0xFF), int((px[i] >> 8) & 0xFF), int(px[i] & 0xFF)});
        }
        SelectObject(dc, old);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(dc);
    return pixels;
}

class IconTest : public ::testing::Test {
protected:
    void SetUp() override {
        icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAINICON),
                                              IMAGE_ICON, kIconSize, kIconSize, 0));
        ASSERT_NE(icon_, nullptr) << "LoadImageW failed, error " << GetLastError();
    }
    void TearDown() override {
        if (icon_) DestroyIcon(icon_);
    }
    HICON icon_ = nullptr;
};

TEST(IconResourceTest, GroupHoldsEverySizeAsA32BitImage) {
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_MAINICON), kTypeGroupIcon);
    ASSERT_NE(res, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
    ASSERT_NE(dir, nullptr);
    const size_t count = std::size(kIconSizes);
    ASSERT_GE(SizeofResource(nullptr, res), 6u + 14u * count);
    auto word = [dir](size_t at) { return int(dir[at] | (dir[at + 1] << 8)); };
    EXPECT_EQ(word(2), 1);  // type: icon
    ASSERT_EQ(word(4), int(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 14 * i;
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(dir[entry], kIconSizes[i]);
        EXPECT_EQ(dir[entry + 1], kIconSizes[i]);
        EXPECT_EQ(word(entry + 6), 32);  // bits per pixel
    }
}

// Each size is drawn for itself: its lines sit on whole pixels, so a row crossing the vertical
// line holds only the line's pure blue and the untouched background, nothing blended.
TEST(IconResourceTest, EverySizeIsTheSamePictureWithSharpLines) {
    for (int size : kIconSizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAINICON),
                                                   IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        const std::vector<Rgb> px = renderOnBackground(icon, size);
        DestroyIcon(icon);
        ASSERT_EQ(px.size(), size_t(size * size));
        const auto at = [&](int x, int y) { return px[size_t(y * size + x)]; };
        const auto pureBlue = [](const Rgb& c) { return c.b == 255 && c.r == 0 && c.g == 0; };
        // Above the crossing (at 38 % of the size) and left of it: the vertical and horizontal lines.
        const int row = size / 8, column = size / 8;
        int blueInRow = 0, blueInColumn = 0;
        for (int i = 0; i < size; ++i) {
            const Rgb r = at(i, row), c = at(column, i);
            EXPECT_TRUE(pureBlue(r) || isBackground(r)) << "row " << row << " x " << i << " " << describe(r);
            EXPECT_TRUE(pureBlue(c) || isBackground(c)) << "column " << column << " y " << i << " " << describe(c);
            blueInRow += pureBlue(r);
            blueInColumn += pureBlue(c);
        }
        // Three pixels at 48, in proportion, never thinner than one.
        const std::pair<int, int> kThickness[] = {{16, 1}, {20, 1}, {24, 2}, {32, 2}, {40, 3}, {48, 3}, {64, 4}};
        int thickness = 0;
        for (const auto& [at, t] : kThickness) thickness = at == size ? t : thickness;
        ASSERT_NE(0, thickness) << "a size the table does not know";
        EXPECT_EQ(thickness, blueInRow);
        EXPECT_EQ(thickness, blueInColumn);
        // The corners stay see-through; the arrow lies down-right of the crossing, in grey and
        // its dark outline.
        EXPECT_TRUE(isBackground(at(0, 0)));
        EXPECT_TRUE(isBackground(at(size - 1, size - 1)));
        int arrow = 0;
        for (int y = size / 2; y < size * 3 / 4; ++y)
            for (int x = size * 7 / 16; x < size * 5 / 8; ++x) {
                const Rgb c = at(x, y);
                arrow += c.r == c.g && c.g == c.b && c.r < 200;
            }
        EXPECT_GT(arrow, size / 4);
    }
}

// The tray and the notice ask for their size from an icon loaded at another: they get the image
// made for that size, not a stretched copy.
TEST(IconResourceTest, IconAtSizeRereadsTheImageMadeForTheSize) {
    const UniqueIcon large = LoadIconResource(IDI_MAINICON, kIconSize);
    ASSERT_TRUE(large);
    for (int size : {16, 24, 32}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const UniqueIcon copy = IconAtSize(large.get(), size);
        const UniqueIcon direct = LoadIconResource(IDI_MAINICON, size);
        ASSERT_TRUE(copy);
        ASSERT_TRUE(direct);
        const std::vector<Rgb> a = renderOnBackground(copy.get(), size), b = renderOnBackground(direct.get(), size);
        ASSERT_EQ(a.size(), size_t(size * size));
        ASSERT_EQ(b.size(), a.size());
        int differing = 0;
        for (size_t i = 0; i < a.size(); ++i) differing += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
        EXPECT_EQ(0, differing);
    }
}

// The image the group names for 48 x 48, made at its own size (LoadImageW would stretch any image
// to the size asked for).
TEST(IconResourceTest, TheFortyEightPixelImageIsFortyEightPixelsWithColourBitmap) {
    HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(IDI_MAINICON), kTypeGroupIcon);
    ASSERT_NE(group, nullptr);
    auto* dir = static_cast<BYTE*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(dir, nullptr);
    const int id = LookupIconIdFromDirectoryEx(dir, TRUE, kIconSize, kIconSize, LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    HRSRC image = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));  // RT_ICON
    ASSERT_NE(image, nullptr);
    auto* bits = static_cast<BYTE*>(LockResource(LoadResource(nullptr, image)));
    HICON icon = CreateIconFromResourceEx(bits, SizeofResource(nullptr, image), TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info = {};
    const BOOL got = GetIconInfo(icon, &info);
    DestroyIcon(icon);
    ASSERT_TRUE(got);
    EXPECT_TRUE(info.fIcon);
    ASSERT_NE(info.hbmColor, nullptr) << "icon has no colour bitmap";
    BITMAP bm = {};
    EXPECT_EQ(GetObjectW(info.hbmColor, sizeof(bm), &bm), int(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, kIconSize);
    EXPECT_EQ(bm.bmHeight, kIconSize);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
}

TEST_F(IconTest, DrawsCrosshairAndGreyArrowOverTransparentBackground) {
    const std::vector<Rgb> px = renderOnBackground(icon_);
    ASSERT_EQ(px.size(), size_t(kIconSize * kIconSize)) << "DrawIconEx failed";

    enum class Kind { Background, Blue, Grey };
    struct Probe {
        int x, y;
        Kind kind;
    };
    const Probe probes[] = {
        // corners and empty areas stay untouched
        {0, 0, Kind::Background},
        {47, 0, Kind::Background},
        {0, 47, Kind::Background},
        {47, 47, Kind::Background},
        {40, 5, Kind::Background},
        {5, 40, Kind::Background},
        {40, 40, Kind::Background},
        // vertical line, above and below the arrow tip
        {18, 3, Kind::Blue},
        {18, 10, Kind::Blue},
        {17, 42, Kind::Blue},
        // horizontal line, left and right of the arrow tip
        {3, 18, Kind::Blue},
        {10, 18, Kind::Blue},
        {42, 18, Kind::Blue},
        // arrow body, down-right of the crossing
        {22, 26, Kind::Grey},
        {24, 28, Kind::Grey},
        {22, 34, Kind::Grey},
    };
    for (const Probe& p : probes) {
        const Rgb c = px[p.y * kIconSize + p.x];
        SCOPED_TRACE("pixel (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") = " + describe(c));
        switch (p.kind) {
            case Kind::Background: EXPECT_TRUE(isBackground(c)) << "expected the background to show through"; break;
            case Kind::Blue: EXPECT_TRUE(isBlue(c)) << "expected blue"; break;
            case Kind::Grey: EXPECT_TRUE(isGrey(c)) << "expected grey"; break;
        }
    }
}

class VersionInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t path[MAX_PATH] = {};
        const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        ASSERT_GT(n, 0u);
        ASSERT_LT(n, DWORD(MAX_PATH));
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
        ASSERT_GT(size, 0u) << "no version record, error " << GetLastError();
        data_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data_.data()));
    }

    // Returns the value at a VerQueryValueW sub-block path, or nullptr (with len 0).
    const void* query(const wchar_t* subBlock, UINT& len) {
        void* value = nullptr;
        len = 0;
        if (!VerQueryValueW(data_.data(), subBlock, &value, &len)) return nullptr;
        return value;
    }

    std::vector<BYTE> data_;
};

TEST_F(VersionInfoTest, FixedFileInfoIsVersionOneOfAnApplication) {
    UINT len = 0;
    const auto* ffi = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\", len));
    ASSERT_NE(ffi, nullptr);
    ASSERT_GE(len, UINT(sizeof(VS_FIXEDFILEINFO)));
    EXPECT_EQ(ffi->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(ffi->dwFileVersionMS, DWORD(MAKELONG(0, 1)));  // 1.0
    EXPECT_EQ(ffi->dwFileVersionLS, 0u);                     // .0.0
    EXPECT_EQ(ffi->dwProductVersionMS, DWORD(MAKELONG(0, 1)));
    EXPECT_EQ(ffi->dwProductVersionLS, 0u);
    EXPECT_EQ(ffi->dwFileOS, DWORD(VOS_NT_WINDOWS32));
    EXPECT_EQ(ffi->dwFileType, DWORD(VFT_APP));
}

TEST_F(VersionInfoTest, TranslationIsEnglishUsUnicode) {
    UINT len = 0;
    const auto* words = static_cast<const WORD*>(query(L"\\VarFileInfo\\Translation", len));
    ASSERT_NE(words, nullptr);
    ASSERT_GE(len, 4u);
    EXPECT_EQ(words[0], 0x0409);
    EXPECT_EQ(words[1], 1200);
}

TEST_F(VersionInfoTest, StringTableHoldsProductStrings) {
    struct Entry {
        const wchar_t* name;
        const wchar_t* expected;
    };
    const Entry entries[] = {
        {L"CompanyName", L"Trevelyx Project"},
        {L"FileDescription", L"A Mouse cursor enhancement utility"},
        {L"FileVersion", L"1.0.0.0"},
        {L"InternalName", L"Trevelyx"},
        {L"LegalCopyright", L"Copyright (C) 2012 Trevelyx Project"},
        {L"LegalTrademarks", L"Trevelyx is a name of the Trevelyx Project"},
        {L"OriginalFilename", L"Trevelyx.exe"},
        {L"ProductName", L"Trevelyx 1.0"},
        {L"ProductVersion", L"1.0.0.0"},
    };
    for (const Entry& e : entries) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + e.name;
        SCOPED_TRACE(key.c_str());
        UINT len = 0;
        const auto* text = static_cast<const wchar_t*>(query(key.c_str(), len));
        ASSERT_NE(text, nullptr) << "string missing";
        EXPECT_EQ(std::wstring(text), std::wstring(e.expected));
    }
}

TEST(ManifestTest, EmbeddedManifestAsksForCommonControls6AndAsInvoker) {
    HRSRC res = FindResourceW(nullptr, kManifestId, kTypeManifest);
    ASSERT_NE(res, nullptr) << "no RT_MANIFEST resource 1";
    const DWORD size = SizeofResource(nullptr, res);
    const void* raw = LockResource(LoadResource(nullptr, res));
    ASSERT_NE(raw, nullptr);
    ASSERT_GT(size, 0u);
    const std::string text(static_cast<const char*>(raw), size);

    const char* const needles[] = {
        "<assembly",
        "Microsoft.Windows.Common-Controls",
        "version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        "level=\"asInvoker\"",
        "uiAccess=\"false\"",
    };
    for (const char* needle : needles)
        EXPECT_NE(text.find(needle), std::string::npos) << "manifest lacks " << needle;
}

}  // namespace
