// The real BBS art beside the repository (../shared/ansi-art, never copied
// in), as the benchmarks measure on it: every file up to its end-of-file mark,
// "%" (the display's own escape) made "#" so that every byte reaches the line,
// repeated to size. Empty, with the reason in one line, where the folder is
// not there: the benchmarks that need it are then skipped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

inline const std::string& RealArt(const std::string& sourceDir, size_t size, std::string* reason) {
    static std::string art, why;
    if (art.empty() && why.empty()) {
        std::string root = sourceDir;
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        std::string dir = root + "/../shared/ansi-art";
        std::string all;
        if (std::filesystem::is_directory(dir)) {
            for (auto& e : std::filesystem::directory_iterator(dir)) {
                std::string ext = e.path().extension().string();
                if (ext != ".ans" && ext != ".ANS") continue;
                std::ifstream in(e.path(), std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), {});
                size_t sub = bytes.find('\x1a');
                if (sub != std::string::npos) bytes.resize(sub);
                all += bytes;
            }
        }
        if (all.empty()) {
            why = "skipped: no real ANSI art at " + dir;
        } else {
            for (char& c : all)
                if (c == '%') c = '#';
            while (art.size() < size) art += all;
            art.resize(size);
        }
    }
    *reason = why;
    return art;
}
