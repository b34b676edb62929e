/*
 * The sample application's screens, in the form the screen builder emits: one object table
 * per screen, resources referenced by the names the converters gave them. The converted
 * resources are the files of the asset folder (see convert.sh): bmlogo (Pictor),
 * GUI_FontDejaVu16 (Glyvex), the strings (Textor).
 */
#include "APP.h"

extern "C" GUI_CONST_STORAGE GUI_BITMAP bmlogo;
extern "C" GUI_CONST_STORAGE GUI_FONT GUI_FontDejaVu16;

namespace {

const char acGreeting[] =
#include "greeting.c"
    ;
const char acNext[] =
#include "next.c"
    ;
const char acBack[] =
#include "back.c"
    ;

#define HEADER(Id, Color) {APP_OBJ_BOX, Id, 0, 0, APP_XSIZE, 40, Color, nullptr, nullptr, 0, 0}
#define TITLE(Id, s) \
  {APP_OBJ_TEXT, Id, 12, 11, 296, 20, 0xFFFFFF, s, &GUI_FontDejaVu16, 0, 0}

const APP_OBJECT aHome[] = {
    HEADER(1, 0x805020),
    TITLE(2, "Nuvel sample: home"),
    {APP_OBJ_IMAGE, 3, 24, 64, 64, 32, 0, &bmlogo, nullptr, 0, 0},
    {APP_OBJ_TEXT, 4, 104, 72, 200, 20, 0x202020, "Pictor, Glyvex, Textor", &GUI_FontDejaVu16, 0, 0},
    {APP_OBJ_BOX, 5, 24, 120, 272, 4, 0x3070E0, nullptr, nullptr, 0, 0},
    {APP_OBJ_BUTTON, 6, 200, 180, 100, 40, 0x2E8B57, acNext, &GUI_FontDejaVu16, APP_ACTION_SCREEN, 1},
};

const APP_OBJECT aText[] = {
    HEADER(1, 0x205080),
    TITLE(2, "Nuvel sample: text"),
    {APP_OBJ_TEXT, 3, 16, 64, 296, 20, 0x000000, acGreeting, &GUI_FontDejaVu16, 0, 0},
    {APP_OBJ_BOX, 4, 16, 100, 288, 48, 0x40A0F0, nullptr, nullptr, 0, 0},
    {APP_OBJ_TEXT, 5, 28, 114, 260, 20, 0x102040, "\xC5\x81\xC3\xB3""d\xC5\xBA, \xC3\x85land, \xC4\x8C""esk\xC3\xA9", &GUI_FontDejaVu16, 0, 0},
    {APP_OBJ_BUTTON, 6, 20, 180, 100, 40, 0x606060, acBack, &GUI_FontDejaVu16, APP_ACTION_SCREEN, 0},
    {APP_OBJ_BUTTON, 7, 200, 180, 100, 40, 0x2E8B57, acNext, &GUI_FontDejaVu16, APP_ACTION_SCREEN, 2},
};

const APP_OBJECT aPicture[] = {
    HEADER(1, 0x208050),
    TITLE(2, "Nuvel sample: picture"),
    {APP_OBJ_BOX, 3, 112, 76, 96, 64, 0x303030, nullptr, nullptr, 0, 0},
    {APP_OBJ_IMAGE, 4, 128, 92, 64, 32, 0, &bmlogo, nullptr, 0, 0},
    {APP_OBJ_BUTTON, 5, 20, 180, 100, 40, 0x606060, acBack, &GUI_FontDejaVu16, APP_ACTION_SCREEN, 0},
};

}  // namespace

extern "C" {

const APP_SCREEN APP_aScreen[] = {
    {100, 0xF0F0F0, aHome, (int)(sizeof aHome / sizeof aHome[0])},
    {101, 0xE0F0FF, aText, (int)(sizeof aText / sizeof aText[0])},
    {102, 0xD0D0D0, aPicture, (int)(sizeof aPicture / sizeof aPicture[0])},
};
const int APP_NumScreens = (int)(sizeof APP_aScreen / sizeof APP_aScreen[0]);

}  // extern "C"
