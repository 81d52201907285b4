/*
 * Sets the ten interface colours; calling again restores these same values over any change.
 */
#include "Palette.h"

namespace sd {

void Palette::Init_Colors()
{
    clr_Window = {74, 80, 85};
    clr_Frame = {74, 80, 85};
    clr_Panel = {23, 49, 74};
    clr_Panel_Border = {87, 99, 110};
    clr_Muted = {91, 101, 110};
    clr_Holder_Back = {0, 73, 127};
    clr_List = {44, 61, 77};
    clr_Input_Text = {0, 0, 0};
    clr_Accent = {233, 176, 25};
    clr_Text = {255, 255, 255};
}

} // namespace sd
