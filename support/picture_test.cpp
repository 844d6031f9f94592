#include "support/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/render.h"

namespace {

uint32_t BigEndian(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// A PNG decoded as a viewer would: chunks with their checksums, the image
// data inflated and unfiltered, each pixel as its RGB colour.
struct Picture {
    uint32_t Width = 0, Height = 0;
    std::vector<uint32_t> Pixels;  // 0xRRGGBB
    uint32_t At(uint32_t x, uint32_t y) const { return Pixels[y * Width + x]; }
};

int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

bool Decode(const std::string& png, Picture* out, std::string* why) {
    if (png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return *why = "no PNG signature", false;
    int depth = 0, type = 0;
    std::vector<uint32_t> palette;
    std::string data;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = BigEndian(png, at);
        std::string kind = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) return *why = "a chunk runs past the end", false;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), uInt(length + 4));
        if (crc != BigEndian(png, at + 8 + length)) return *why = "bad checksum in " + kind, false;
        std::string body = png.substr(at + 8, length);
        if (kind == "IHDR") {
            out->Width = BigEndian(body, 0);
            out->Height = BigEndian(body, 4);
            depth = uint8_t(body[8]);
            type = uint8_t(body[9]);
        } else if (kind == "PLTE") {
            for (size_t i = 0; i + 2 < body.size(); i += 3)
                palette.push_back(uint32_t(uint8_t(body[i])) << 16 |
                                  uint32_t(uint8_t(body[i + 1])) << 8 | uint8_t(body[i + 2]));
        } else if (kind == "IDAT") {
            data += body;
        }
        at += 12 + length;
    }
    int bits = type == 3 ? depth : type == 2 ? 24 : type == 6 ? 32 : 0;
    if (!bits || (type == 3 && palette.empty()))
        return *why = "a colour type this test does not read", false;
    size_t stride = (size_t(out->Width) * size_t(bits) + 7) / 8,
           step = bits >= 8 ? size_t(bits / 8) : 1;
    std::vector<uint8_t> raw((stride + 1) * out->Height);
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(data.data()),
                   uLong(data.size())) != Z_OK ||
        size != raw.size())
        return *why = "the image data does not inflate to its size", false;
    std::vector<uint8_t> prior(stride, 0), row(stride);
    for (uint32_t y = 0; y < out->Height; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= step ? row[i - step] : 0, b = prior[i],
                c = i >= step ? prior[i - step] : 0, x = line[1 + i];
            switch (line[0]) {
                case 0: row[i] = uint8_t(x); break;
                case 1: row[i] = uint8_t(x + a); break;
                case 2: row[i] = uint8_t(x + b); break;
                case 3: row[i] = uint8_t(x + (a + b) / 2); break;
                case 4: row[i] = uint8_t(x + Paeth(a, b, c)); break;
                default: return *why = "an unknown filter", false;
            }
        }
        for (uint32_t x = 0; x < out->Width; ++x) {
            if (type == 3) {
                size_t bit = size_t(x) * size_t(depth);
                int index = (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1 << depth) - 1);
                out->Pixels.push_back(palette.at(size_t(index)));
            } else {
                const uint8_t* p = &row[size_t(x) * step];
                out->Pixels.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        }
        prior = row;
    }
    return true;
}

// The colours that appear in one character cell.
std::vector<uint32_t> CellColours(const Picture& p, int column, int row) {
    std::vector<uint32_t> colours;
    for (int y = 0; y < PictureCellHeight; ++y)
        for (int x = 0; x < PictureCellWidth; ++x) {
            uint32_t c = p.At(uint32_t((column - 1) * PictureCellWidth + x),
                              uint32_t((row - 1) * PictureCellHeight + y));
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
        }
    return colours;
}

uint32_t Css(int colour) {
    return uint32_t(std::stoul(PcColourCss[colour] + 1, nullptr, 16));
}

TEST(Picture, TheMessageDrawnInThePcFont) {
    std::string file =
        "@CLS@\r\n@01@\xC4\xC4 @0B@left by @0D@Jane @01@\xC4\xC4\r\n@0E@\xCD\xCD\xCD\r\n@0F@<&>\" "
        "@1E@yellow on blue\r\n"
        "@0E@\xCD\xCD\xCD\r\n \r\n@PAUSE@\r\n";
    std::string png, why;
    ASSERT_TRUE(DrawMessagePicture(file, &png, &why)) << why;
    Picture picture;
    ASSERT_TRUE(Decode(png, &picture, &why)) << why;
    // The rows that hold something: the blank first row the clear leaves,
    // the header, the rule, the text, the rule and the blank line.
    EXPECT_EQ(picture.Width, uint32_t(PictureColumns * PictureCellWidth));
    EXPECT_EQ(picture.Height, uint32_t(6 * PictureCellHeight));
    // "yellow on blue" starts at column 6 of row 4.
    auto cell = CellColours(picture, 6, 4);
    EXPECT_NE(std::find(cell.begin(), cell.end(), Css(14)), cell.end()) << "yellow ink";
    EXPECT_NE(std::find(cell.begin(), cell.end(), Css(1)), cell.end()) << "on blue";
    cell = CellColours(picture, 1, 4);
    EXPECT_NE(std::find(cell.begin(), cell.end(), Css(15)), cell.end()) << "white <";
    EXPECT_EQ(CellColours(picture, 40, 4), std::vector<uint32_t>{Css(0)})
        << "an empty cell is black";
}

// A colour code with background 8 or 9 makes a sequence that a caller's
// terminal reads as a reset: the picture shows it so, in light grey, not in
// the colour the door's own screen keeps.
TEST(Picture, ABackgroundOfEightOrNineIsDrawnAsATerminalShowsIt) {
    std::string png, why;
    ASSERT_TRUE(DrawMessagePicture("@0E@x@9A@y@8C@z@1A@w\r\n", &png, &why)) << why;
    Picture picture;
    ASSERT_TRUE(Decode(png, &picture, &why)) << why;
    auto ink = [&](int column) {
        auto cell = CellColours(picture, column, 1);
        cell.erase(std::remove(cell.begin(), cell.end(), Css(0)), cell.end());
        return cell;
    };
    EXPECT_EQ(ink(1), std::vector<uint32_t>{Css(14)});
    EXPECT_EQ(ink(2), std::vector<uint32_t>{Css(7)}) << "@9A@: the terminal's own grey";
    EXPECT_EQ(ink(3), std::vector<uint32_t>{Css(7)}) << "@8C@ too";
    auto fourth = ink(4);
    EXPECT_NE(std::find(fourth.begin(), fourth.end(), Css(10)), fourth.end()) << "@1A@ as ever";
}

// A line of a hand-made file that fills all 80 columns takes one row of the
// picture, as of the screen: the next line is on the row below it.
TEST(Picture, AFullLineTakesOneRow) {
    std::string png, why;
    ASSERT_TRUE(DrawMessagePicture("@0F@" + std::string(80, 'A') + "\r\n@0E@next\r\n", &png, &why))
        << why;
    Picture picture;
    ASSERT_TRUE(Decode(png, &picture, &why)) << why;
    EXPECT_EQ(picture.Height, uint32_t(2 * PictureCellHeight));
    auto cell = CellColours(picture, 1, 2);
    EXPECT_NE(std::find(cell.begin(), cell.end(), Css(14)), cell.end()) << "next, on row 2";
}

TEST(Picture, ANoMessageFileIsStillAPicture) {
    std::string png, why;
    ASSERT_TRUE(DrawMessagePicture("", &png, &why)) << why;
    Picture picture;
    ASSERT_TRUE(Decode(png, &picture, &why)) << why;
    EXPECT_EQ(picture.Width, uint32_t(PictureColumns * PictureCellWidth));
}

}  // namespace
