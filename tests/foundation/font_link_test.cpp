// Chinese text in the system's UI fonts must come out as Chinese glyphs on every
// system locale: on an English system through the font link to a CJK font, which
// the test session sets up as Windows has it by default. Without it, every Chinese
// character is drawn as the same empty box.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {
constexpr int cell = 48;

// The pixels of one character drawn black on white in the given face.
std::vector<COLORREF> draw_character(const wchar_t* face, wchar_t character)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, cell, cell);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    LOGFONTW description{};
    description.lfHeight = -32;
    description.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&description);
    HGDIOBJ old_font = SelectObject(dc, font);

    RECT all{0, 0, cell, cell};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, &character, 1);

    std::vector<COLORREF> pixels;
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int inked_pixels(const std::vector<COLORREF>& pixels)
{
    int count = 0;
    for (COLORREF pixel : pixels)
        count += pixel != RGB(255, 255, 255);
    return count;
}

class UiFont : public testing::TestWithParam<const wchar_t*> {};

TEST_P(UiFont, DrawsDistinctChineseCharacters)
{
    // 选 and 转 share no strokes' layout; two empty boxes would be the same picture.
    const auto select = draw_character(GetParam(), L'\u9009');
    const auto convert = draw_character(GetParam(), L'\u8f6c');
    EXPECT_GT(inked_pixels(select), 20);
    EXPECT_GT(inked_pixels(convert), 20);
    EXPECT_NE(select, convert);
}

INSTANTIATE_TEST_SUITE_P(FontLink, UiFont,
                         testing::Values(L"Tahoma", L"MS Shell Dlg", L"MS Shell Dlg 2", L"Microsoft Sans Serif"));
}  // namespace
