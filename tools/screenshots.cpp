// Pictures of the door for the README, made from a real run: a caller and a
// sysop in the middle of a message, each screen read through libvterm and
// drawn in the PC palette with a VGA console font (one that has the block and
// double-line characters of code page 437).
//
//   screenshots OUTPUT_FOLDER [FONT.psf.gz]
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testing/e2e.h"

namespace {

// The PC text palette.
const uint8_t Palette[16][3] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// A PC screen font (PSF version 1 with its Unicode table), read through gzip.
struct Font {
    int Height = 0;
    std::vector<uint8_t> Glyphs;
    std::map<char32_t, int> Index;

    bool Load(const std::string& path) {
        std::string cmd = "gzip -dc '" + path + "'";
        FILE* in = popen(cmd.c_str(), "r");
        if (!in) return false;
        std::vector<uint8_t> data;
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, in)) > 0) data.insert(data.end(), buf, buf + n);
        pclose(in);
        if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return false;
        int count = (data[2] & 1) ? 512 : 256;
        Height = data[3];
        size_t glyphBytes = size_t(count) * size_t(Height);
        if (data.size() < 4 + glyphBytes) return false;
        Glyphs.assign(data.begin() + 4, data.begin() + 4 + long(glyphBytes));
        size_t at = 4 + glyphBytes;
        for (int g = 0; g < count && at + 1 < data.size(); ++g) {
            for (;;) {
                uint16_t u = uint16_t(data[at] | data[at + 1] << 8);
                at += 2;
                if (u == 0xFFFF || at + 1 >= data.size()) break;
                if (u != 0xFFFE && !Index.count(u)) Index[u] = g;
            }
        }
        return true;
    }
    const uint8_t* Glyph(char32_t c) const {
        auto it = Index.find(c);
        if (it == Index.end()) it = Index.find(U'?');
        return Glyphs.data() + size_t(it == Index.end() ? 0 : it->second) * size_t(Height);
    }
};

void Put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char(v >> (8 * i)));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Put32(png, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// An RGB image as PNG.
std::string Png(int width, int height, const std::vector<uint8_t>& rgb) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // no filter
        raw.append(reinterpret_cast<const char*>(rgb.data()) + size_t(y) * size_t(width) * 3,
                   size_t(width) * 3);
    }
    uLongf size = compressBound(uLong(raw.size()));
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    z.resize(size);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

void Save(const VtScreen& screen, const Font& font, const std::string& path) {
    const int cw = 8, ch = font.Height, cols = 80, rows = screen.Rows();
    std::vector<uint8_t> rgb(size_t(cols * cw) * size_t(rows * ch) * 3);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            int fg = screen.Foreground(c, r), bg = screen.Background(c, r);
            if (fg < 0) fg = 7;
            if (bg < 0) bg = 0;
            if (screen.Bold(c, r) && fg < 8) fg += 8;
            const uint8_t* glyph = font.Glyph(screen.CharAt(c, r));
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    const uint8_t* colour = Palette[(glyph[y] & (0x80 >> x)) ? fg & 15 : bg & 15];
                    size_t at =
                        (size_t((r - 1) * ch + y) * size_t(cols * cw) + size_t((c - 1) * cw + x)) *
                        3;
                    std::memcpy(&rgb[at], colour, 3);
                }
        }
    std::string png = Png(cols * cw, rows * ch, rgb);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return;
    std::fwrite(png.data(), 1, png.size(), out);
    std::fclose(out);
    std::printf("wrote %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    // Absolute: the door runs in a folder of its own.
    std::string folder = std::filesystem::absolute(argc > 1 ? argv[1] : "docs/images").string();
    std::string fontPath = argc > 2 ? argv[2] : "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";
    // The published page goes where the caller of this tool photographs it.
    std::string page = argc > 3 ? argv[3] : folder + "/../published-message.html";
    Font font;
    if (!font.Load(fontPath)) {
        std::fprintf(stderr, "cannot read the console font %s\n", fontPath.c_str());
        return 1;
    }
    TempDir node;
    node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 42));
    node.Write("TARNWICK.CFG", MakeConfig("The Tarnwick Test Board", "HELLO3.BBS"));
    std::FILE* logon = std::fopen(SourcePath("examples/MLOGON.ASC").c_str(), "rb");
    std::string art;
    char buf[4096];
    size_t n;
    while (logon && (n = std::fread(buf, 1, sizeof buf, logon)) > 0) art.append(buf, n);
    if (logon) std::fclose(logon);
    node.Write("MLOGON.ASC", art);
    RunOptions options;
    options.Args = {"--publish", "html:" + page, "--publish",
                    "png:" + folder + "/published-message.png"};
    DoorRun run(node.Path(), options);
    run.WaitForCaller("Press a key");
    run.WaitForSysop("Press a key");
    Save(run.SysopScreen, font, folder + "/sysop-logon.png");
    run.Caller("k");
    run.WaitForCaller("next caller? :");
    run.Caller("y");
    run.WaitForCaller("CTRL-Q to quote");
    run.Caller("Hello, @0E@next caller@0F@! The board is yours tonight.\r");
    run.Caller("@0B@Leave a word when you go@0F@ - and try CTRL-Q.\r");
    run.WaitForCaller("03:");
    run.WaitFor([] { return false; }, 300);
    Save(run.CallerScreen, font, folder + "/caller-editor.png");
    Save(run.SysopScreen, font, folder + "/sysop-editor.png");
    // Saved, so that the door publishes the message.
    run.Caller("\x1b");
    run.WaitForCaller("Command?");
    run.WaitFor([] { return false; }, 100);
    run.Caller("s");
    run.WaitForCaller("(Y/N):");
    run.Caller("n");
    run.WaitForCaller("Now returning to");
    int status = run.WaitExit();
    std::printf("wrote %s/published-message.png and %s\n", folder.c_str(), page.c_str());
    return status;
}
