#include "platform/keymap.h"

#include "platform/cp437.h"

namespace {

constexpr int MaxParam = 4;

struct KeyMapData {
    KeyMapState State = KeyGround;
    int Params[MaxParam] = {};
    int ParamCount = 0;
    bool Intermediate = false;  // "[" after CSI: the Linux console's F1 to F5
    char32_t Utf8Value = 0;
    int Utf8Left = 0;
};
KeyMapData Map;

// Scan codes of ALT with the letters a to z.
constexpr uint8_t AltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

int Plain(uint8_t code, PcKey* out) {
    out[0] = PcKey{code, false};
    return 1;
}
int Extended(uint8_t scan, PcKey* out) {
    out[0] = PcKey{scan, true};
    return 1;
}

// Final letter of an SS3 or CSI key without parameters.
uint8_t LetterScan(char c) {
    switch (c) {
        case 'A': return 72;  // up
        case 'B': return 80;  // down
        case 'C': return 77;  // right
        case 'D': return 75;  // left
        case 'H': return 71;  // home
        case 'F': return 79;  // end
        case 'P': return 59;  // F1
        case 'Q': return 60;
        case 'R': return 61;
        case 'S': return 62;  // F4
        default: return 0;
    }
}

// ESC [ n ~
uint8_t TildeScan(int n) {
    switch (n) {
        case 1:
        case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4:
        case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return uint8_t(59 + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return uint8_t(64 + n - 17);
        case 23: return 133;
        case 24: return 134;
        default: return 0;
    }
}

int Ground(uint8_t byte, PcKey* out) {
    if (byte == 27) {
        Map.State = KeyEscape;
        return 0;
    }
    if (byte == 127) return Plain(8, out);
    if (byte < 0x80) return Plain(byte, out);
    // UTF-8 lead byte
    if ((byte & 0xE0) == 0xC0) {
        Map.Utf8Value = byte & 0x1F;
        Map.Utf8Left = 1;
    } else if ((byte & 0xF0) == 0xE0) {
        Map.Utf8Value = byte & 0x0F;
        Map.Utf8Left = 2;
    } else if ((byte & 0xF8) == 0xF0) {
        Map.Utf8Value = byte & 0x07;
        Map.Utf8Left = 3;
    } else {
        return 0;  // stray continuation byte
    }
    Map.State = KeyUtf8;
    return 0;
}

int Utf8(uint8_t byte, PcKey* out) {
    if ((byte & 0xC0) != 0x80) {
        Map.State = KeyGround;
        return Ground(byte, out);
    }
    Map.Utf8Value = (Map.Utf8Value << 6) | (byte & 0x3F);
    if (--Map.Utf8Left > 0) return 0;
    Map.State = KeyGround;
    int code = UnicodeToCp437(Map.Utf8Value);
    return code < 0 ? 0 : Plain(uint8_t(code), out);
}

int Escape(uint8_t byte, PcKey* out) {
    if (byte == '[') {
        Map.State = KeyCsi;
        Map.ParamCount = 0;
        Map.Params[0] = 0;
        Map.Intermediate = false;
        return 0;
    }
    if (byte == 'O') {
        Map.State = KeySs3;
        return 0;
    }
    if (byte == 27) return Plain(27, out);  // ESC ESC: the first was a key
    Map.State = KeyGround;
    if (byte >= 'a' && byte <= 'z') return Extended(AltLetter[byte - 'a'], out);
    if (byte >= 'A' && byte <= 'Z') return Extended(AltLetter[byte - 'A'], out);
    if (byte >= '1' && byte <= '9') return Extended(uint8_t(120 + byte - '1'), out);
    if (byte == '0') return Extended(129, out);
    // Anything else: ESC was a key of its own, and so is this byte.
    out[0] = PcKey{27, false};
    return 1 + Ground(byte, out + 1);
}

int Csi(uint8_t byte, PcKey* out) {
    if (byte >= '0' && byte <= '9') {
        if (Map.ParamCount == 0) Map.ParamCount = 1;
        int& p = Map.Params[Map.ParamCount - 1];
        if (p < 1000) p = p * 10 + (byte - '0');
        return 0;
    }
    if (byte == ';') {
        if (Map.ParamCount == 0) Map.ParamCount = 1;
        if (Map.ParamCount < MaxParam) Map.Params[Map.ParamCount++] = 0;
        return 0;
    }
    if (byte == '[' && Map.ParamCount == 0) {
        Map.Intermediate = true;
        return 0;
    }
    if (byte < 0x40 || byte > 0x7E) return 0;  // other parameter bytes
    Map.State = KeyGround;
    uint8_t scan = 0;
    if (Map.Intermediate) {
        if (byte >= 'A' && byte <= 'E') scan = uint8_t(59 + byte - 'A');
    } else if (byte == '~') {
        scan = TildeScan(Map.ParamCount ? Map.Params[0] : 0);
    } else {
        scan = LetterScan(char(byte));
    }
    return scan ? Extended(scan, out) : 0;
}

int Ss3(uint8_t byte, PcKey* out) {
    Map.State = KeyGround;
    uint8_t scan = LetterScan(char(byte));
    return scan ? Extended(scan, out) : 0;
}

}  // namespace

void KeyMapReset() {
    Map = KeyMapData{};
}
KeyMapState KeyMapCurrent() {
    return Map.State;
}
bool KeyMapPending() {
    return Map.State != KeyGround;
}

int KeyMapFeed(uint8_t byte, PcKey* out) {
    switch (Map.State) {
        case KeyGround: return Ground(byte, out);
        case KeyEscape: return Escape(byte, out);
        case KeyCsi: return Csi(byte, out);
        case KeySs3: return Ss3(byte, out);
        case KeyUtf8: return Utf8(byte, out);
    }
    return 0;
}

int KeyMapExpire(PcKey* out) {
    KeyMapState was = Map.State;
    Map.State = KeyGround;
    return was == KeyEscape ? Plain(27, out) : 0;
}
