#pragma once

namespace sd {

// A colour as red, green, blue components from 0 to 255. Kept free of Qt Gui
// so the model layer can hold the palette.
struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;

    bool operator==(const Rgb &) const = default;
};

// Texts on the window's grey, light enough to read there (4.5:1): the
// accent, and a disabled key's caption on the panel colour.
inline constexpr Rgb AccentOnWindow{245, 195, 70};
inline constexpr Rgb DimmedText{150, 160, 170};

// The interface's ten colours, filled once by Init_Colors at start-up.
struct Palette
{
    Rgb clr_Window;
    Rgb clr_Frame;
    Rgb clr_Panel;
    Rgb clr_Panel_Border;
    Rgb clr_Muted;
    Rgb clr_Holder_Back;
    Rgb clr_List;
    Rgb clr_Input_Text;
    Rgb clr_Accent;
    Rgb clr_Text;

    void Init_Colors();
};

} // namespace sd
