/*
 * Passes mouse and keyboard events to the input backend and translates virtual keys to scan codes
 * through a table built on first use. Events go out one by one in array order, and sending stops
 * at the first that fails, so a short count is also the index of the failed event.
 */
#include "win32/input.h"

#include "compat/win32/src/backends.h"

#include <map>

using namespace compat::win32;

namespace {

// Scan codes of the first set for the virtual keys the layer knows.
const std::map<UINT, UINT>& scanCodes() {
    static const std::map<UINT, UINT> table = [] {
        std::map<UINT, UINT> codes = {
            {VK_BACK, 0x0E},    {VK_TAB, 0x0F},      {VK_RETURN, 0x1C},    {VK_SHIFT, 0x2A},     {VK_CONTROL, 0x1D},
            {VK_MENU, 0x38},    {VK_PAUSE, 0x45},    {VK_CAPITAL, 0x3A},   {VK_ESCAPE, 0x01},    {VK_SPACE, 0x39},
            {VK_PRIOR, 0x49},   {VK_NEXT, 0x51},     {VK_END, 0x4F},       {VK_HOME, 0x47},      {VK_LEFT, 0x4B},
            {VK_UP, 0x48},      {VK_RIGHT, 0x4D},    {VK_DOWN, 0x50},      {VK_SNAPSHOT, 0x54},  {VK_INSERT, 0x52},
            {VK_DELETE, 0x53},  {VK_APPS, 0x5D},     {VK_MULTIPLY, 0x37},  {VK_ADD, 0x4E},       {VK_SUBTRACT, 0x4A},
            {VK_DECIMAL, 0x53}, {VK_DIVIDE, 0x35},   {VK_NUMLOCK, 0x45},   {VK_SCROLL, 0x46},    {VK_LSHIFT, 0x2A},
            {VK_RSHIFT, 0x36},  {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D},  {VK_LMENU, 0x38},     {VK_RMENU, 0x38},
            {VK_OEM_1, 0x27},   {VK_OEM_PLUS, 0x0D}, {VK_OEM_COMMA, 0x33}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PERIOD, 0x34},
            {VK_OEM_2, 0x35},   {VK_OEM_3, 0x29},    {VK_OEM_4, 0x1A},     {VK_OEM_5, 0x2B},     {VK_OEM_6, 0x1B},
            {VK_OEM_7, 0x28},
        };
        // Zero comes after nine in the scan codes, so it stands apart from the loop: '1' is 0x02,
        // '9' is 0x02 + 8 = 0x0A and '0' is 0x0B.
        codes['0'] = 0x0B;
        for (UINT digit = '1'; digit <= '9'; ++digit)
            codes[digit] = 0x02 + (digit - '1');
        // Indexed by letter, but the codes follow the keyboard rows, so they cannot be computed:
        // 'A' at index 0 is 0x1E and 'Q' at index 16 is 0x10.
        const UINT letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        for (UINT i = 0; i < 26; ++i)
            codes['A' + i] = letters[i];
        for (UINT i = 0; i < 10; ++i)
            codes[VK_F1 + i] = 0x3B + i;
        // F1 to F10 run from 0x3B to 0x44; the last two function keys lie outside that run.
        codes[VK_F1 + 10] = 0x57;
        codes[VK_F12] = 0x58;
        return codes;
    }();
    return table;
}

}  // namespace

UINT SendInput(UINT count, INPUT* inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    InputBackend& backend = inputBackend();
    UINT sent = 0;
    for (UINT i = 0; i < count; ++i) {
        const INPUT& input = inputs[i];
        // Stays false for an event type that is neither mouse nor keyboard, which ends the loop
        // just as a refused event does. Events already sent are not taken back.
        bool ok = false;
        if (input.type == INPUT_MOUSE)
            ok = backend.sendMouse(input.mi);
        else if (input.type == INPUT_KEYBOARD)
            ok = backend.sendKeyboard(input.ki);
        if (!ok)
            break;
        ++sent;
    }
    // A count of zero returns 0 without touching the last error.
    if (sent < count)
        SetLastError(ERROR_ACCESS_DENIED);
    return sent;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
    // The table cannot simply be inverted for other map types, since keys share codes: VK_LCONTROL
    // and VK_RCONTROL are both 0x1D.
    if (mapType != MAPVK_VK_TO_VSC)
        return 0;
    auto it = scanCodes().find(code);
    return it == scanCodes().end() ? 0 : it->second;
}
