// The baseline of the start-up figure: a C++ program that opens and reads
// three small files, then writes one byte.
#include <cstdio>
#include <fstream>
#include <string>

int main() {
    std::string all;
    for (const char* name : {"DOOR.SYS", "TARNWICK.CFG", "MLOGON.ASC"}) {
        std::ifstream in(name, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), {});
    }
    std::fputc(all.empty() ? '0' : '1', stdout);
    return 0;
}
