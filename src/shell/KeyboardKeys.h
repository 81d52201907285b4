#pragma once

// The on-screen keyboard's one table: where each of its 53 keys lies, what
// its touch area's tag says and what is painted on it, and the places of
// the field and the lines above the keys. The keyboard window lays its
// touch areas from it and the picture maker paints the keys from it, so a
// key is drawn exactly where it is touched. Positions are twips of the
// keyboard's design (15 to a logical pixel).

namespace sd::keyboard {

constexpr int WidthTwips = 13500;
constexpr int HeightTwips = 8400;
constexpr int KeySide = 855;

struct Place
{
    int left;
    int top;
    int width;
    int height;
};

// The description line, the CAPS indicator and the input field.
constexpr Place DescPlace{210, 420, 4665, 735};
constexpr Place CapsPlace{10800, 480, 1815, 375};
constexpr Place InputPlace{960, 1680, 11655, 615};

enum class KeyKind { Character, Command, Confirm, Cancel };

struct Key
{
    const char *tag;     // the character typed, or the command's name
    const char *caption; // what the key shows
    int left;
    int top;
    int width;
    KeyKind kind;
};

constexpr int Row1 = 2920;
constexpr int Row2 = 3990;
constexpr int Row3 = 5040;
constexpr int Row4 = 6090;
constexpr int Row5 = 7150;

constexpr Key character(const char *tag, int left, int top, int width = KeySide)
{
    return {tag, tag, left, top, width, KeyKind::Character};
}

// The keys in index order (0 to 52), row by row from the left.
constexpr Key Keys[] = {
    character("`", 480, Row1), character("1", 1560, Row1), character("2", 2580, Row1),
    character("3", 3630, Row1), character("4", 4710, Row1), character("5", 5760, Row1),
    character("6", 6810, Row1), character("7", 7860, Row1), character("8", 8940, Row1),
    character("9", 10020, Row1), character("0", 11070, Row1), character("+", 12150, Row1),

    character("Q", 480, Row2, 1365), character("W", 2070, Row2), character("E", 3150, Row2),
    character("R", 4200, Row2), character("T", 5250, Row2), character("Y", 6300, Row2),
    character("U", 7350, Row2), character("I", 8430, Row2), character("O", 9480, Row2),
    character("P", 10530, Row2), {"CMD_DELETE", "DEL", 11610, Row2, 1365, KeyKind::Command},

    character("-", 480, Row3), character("A", 1560, Row3), character("S", 2610, Row3),
    character("D", 3690, Row3), character("F", 4710, Row3), character("G", 5790, Row3),
    character("H", 6840, Row3), character("J", 7890, Row3), character("K", 8940, Row3),
    character("L", 10020, Row3), character(":", 11070, Row3), character("'", 12150, Row3),

    character("Z", 480, Row4, 1365), character("X", 2100, Row4), character("C", 3150, Row4),
    character("V", 4200, Row4), character("B", 5250, Row4), character("N", 6330, Row4),
    character("M", 7350, Row4), character(",", 8430, Row4), character(".", 9510, Row4),
    character("?", 10560, Row4), {"CMD_CAPS", "CAPS", 11640, Row4, 1335, KeyKind::Command},

    {"CMD_CANCEL", "CANCEL", 480, Row5, 1935, KeyKind::Cancel},
    {"CMD_ALT", "ALT", 2610, Row5, KeySide, KeyKind::Command},
    {"CMD_SPACE", "SPACE", 3645, Row5, 4035, KeyKind::Command},
    character("(", 7890, Row5), character(")", 8970, Row5), character("@", 10040, Row5),
    {"CMD_ENTER", "ENTER", 11080, Row5, 1935, KeyKind::Confirm},
};

constexpr int KeyCount = int(sizeof(Keys) / sizeof(Keys[0]));
static_assert(KeyCount == 53);

} // namespace sd::keyboard
