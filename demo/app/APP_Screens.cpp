/*
 * The sample application's screens as the screen builder writes them: per screen the create
 * items (item 0 the screen window, then the objects with their layout rules), the setup items
 * (colours, texts, images, the switch's bitmaps), the actions (a button released: the runtime
 * shifts to another screen) and the swipe record (dragged sideways, the neighbour screen comes
 * along). The resources are the converted assets (App.cmake): the streamed bitmap of the
 * logo (Pictor), the XBF font DejaVu Sans 16 (Glyvex) and the strings (Textor), all carried in
 * memory.
 */
#include "APP.h"

/* The converted assets, built from demo/app/assets and demo/samples by the build (App.cmake). */
extern "C" const unsigned char acLogo_dta[];
extern "C" const unsigned char acDejaVu16_xbf[];
extern "C" const char acGreeting[], acNext[], acBack[];

namespace {

/* Layout records: the whole display (the screens); a fixed-size rectangle at x, y of the parent
   (so that objects move with their screen when it shifts or is swiped); the whole parent. */
#define SCREEN {{{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}, 0, 0, 0, 0, 0, {0}, 0}
#define AT(x, y, w, h) {{{2, x, 0, 0}, {2, y, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, w, h, 0, 0, 0, {0}, 0}
#define FILL {{{2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 0, 0, 0, 0, 0, {0}, 0}
#define INSET(l) {{{2, l, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 0, 0, 0, 0, 0, {0}, 0}

#define BOX(Id, d) {WM_OBJECT_BOX_Create, Id, 0, d}
#define BUTTON(Id, d) {APP_OBJECT_BUTTON_Create, Id, 0, d}
#define SWITCHOBJ(Id, d) {WM_OBJECT_SWITCH_Create, Id, 0, d}
#define TEXT(Id, Parent, d) {APP_OBJECT_TEXT_Create, Id, Parent, d}
#define IMAGE(Id, d) {APP_OBJECT_IMAGE_Create, Id, 0, d}

#define COLOR(Id, Argb) {Id, 0, {{(KIVO_WORD)(Argb), 0, nullptr}}}
#define SETTEXT(Id, s, Argb, Align) \
  {Id, APP_SETUP_TEXT, {{(KIVO_WORD)(Argb), 0, s}, {Align, 0, &APP_FontDejaVu16}}}
#define SETIMAGE(Id, Align) {Id, APP_SETUP_IMAGE, {{0, 0, &APP_DrawLogo}, {Align, 0, nullptr}}}
/* Switch bitmaps (setup command 8): slots 0 and 1 the track off and on, 3 and 4 the thumb and
   the pressed thumb; no disabled look. */
#define P(a) {0, (KIVO_WORD)(a), nullptr}
#define SETSWITCH(Id) \
  {Id, 8, {P(APP_aSwitchOff), P(APP_aSwitchOn), P(0), P(APP_aThumb), P(APP_aThumbPressed), P(0)}}
/* A button released: the runtime's job 14 shifts to the screen, the old one leaving to the left
   (0) or to the right (1), linearly over 400 ms. */
#define GOTO(IdSrc, IdScreen, Dir) \
  {IdSrc, APP_NOTIFICATION_RELEASED, 0, 14, nullptr, \
   {{IdScreen, 0, nullptr}, {Dir, 0, nullptr}, {0, 0, nullptr}, {400, 0, nullptr}, {0, 0, nullptr}, {0, 0, nullptr}}, 0}

#define ALIGN_LEFT_VCENTER 12
#define ALIGN_CENTER 14

/* ---- Screen 100: home ---- */
const KIVO_CREATE_ITEM aHomeCreate[] = {
    {nullptr, 100, 0, SCREEN},
    BOX(1, FILL),
    BOX(2, AT(0, 0, 320, 40)),
    TEXT(3, 2, INSET(12)),
    IMAGE(4, AT(24, 64, 64, 32)),
    TEXT(5, 0, AT(104, 70, 200, 20)),
    BOX(6, AT(24, 120, 272, 4)),
    BUTTON(7, AT(200, 180, 100, 40)),
    TEXT(8, 7, FILL),
    SWITCHOBJ(9, AT(24, 188, APP_SWITCH_XSIZE, APP_SWITCH_YSIZE)),
    TEXT(10, 0, AT(92, 188, 100, 24)),
};
const KIVO_SETUP_ITEM aHomeSetup[] = {
    COLOR(1, 0xFFF0F0F0),
    COLOR(2, 0xFF205080),
    SETTEXT(3, "Nuvel sample: home", 0xFFFFFFFF, ALIGN_LEFT_VCENTER),
    SETIMAGE(4, 0),
    SETTEXT(5, "Pictor, Glyvex, Textor", 0xFF202020, ALIGN_LEFT_VCENTER),
    COLOR(6, 0xFFE07030),
    COLOR(7, 0xFF578B2E),
    SETTEXT(8, acNext, 0xFFFFFFFF, ALIGN_CENTER),
    SETSWITCH(9),
    SETTEXT(10, "Switch", 0xFF202020, ALIGN_LEFT_VCENTER),
};
const KIVO_ACTION_ITEM aHomeAction[] = {GOTO(7, 101, 0)};

/* ---- Screen 101: text ---- */
const KIVO_CREATE_ITEM aTextCreate[] = {
    {nullptr, 101, 0, SCREEN},
    BOX(1, FILL),
    BOX(2, AT(0, 0, 320, 40)),
    TEXT(3, 2, INSET(12)),
    TEXT(4, 0, AT(16, 60, 296, 24)),
    BOX(5, AT(16, 100, 288, 48)),
    TEXT(6, 5, FILL),
    BUTTON(7, AT(20, 180, 100, 40)),
    TEXT(8, 7, FILL),
    BUTTON(9, AT(200, 180, 100, 40)),
    TEXT(10, 9, FILL),
};
const KIVO_SETUP_ITEM aTextSetup[] = {
    COLOR(1, 0xFFFFF0E0),
    COLOR(2, 0xFF805020),
    SETTEXT(3, "Nuvel sample: text", 0xFFFFFFFF, ALIGN_LEFT_VCENTER),
    SETTEXT(4, acGreeting, 0xFF000000, ALIGN_LEFT_VCENTER),
    COLOR(5, 0xFFF0A040),
    SETTEXT(6, "\xC5\x81\xC3\xB3" "d\xC5\xBA, \xC3\x85land, \xC4\x8C" "esk\xC3\xA9", 0xFF402010, ALIGN_CENTER),
    COLOR(7, 0xFF606060),
    SETTEXT(8, acBack, 0xFFFFFFFF, ALIGN_CENTER),
    COLOR(9, 0xFF578B2E),
    SETTEXT(10, acNext, 0xFFFFFFFF, ALIGN_CENTER),
};
const KIVO_ACTION_ITEM aTextAction[] = {GOTO(7, 100, 1), GOTO(9, 102, 0)};

/* ---- Screen 102: picture ---- */
const KIVO_GRADIENT_POINT aShade[] = {{0, 0xFF303030}, {0xFFFF, 0xFF909090}};
const KIVO_CREATE_ITEM aPictureCreate[] = {
    {nullptr, 102, 0, SCREEN},
    BOX(1, FILL),
    BOX(2, AT(0, 0, 320, 40)),
    TEXT(3, 2, INSET(12)),
    BOX(4, AT(112, 76, 96, 64)),
    IMAGE(5, AT(112, 76, 96, 64)),
    BUTTON(6, AT(20, 180, 100, 40)),
    TEXT(7, 6, FILL),
};
const KIVO_SETUP_ITEM aPictureSetup[] = {
    COLOR(1, 0xFFD0D0D0),
    COLOR(2, 0xFF508020),
    SETTEXT(3, "Nuvel sample: picture", 0xFFFFFFFF, ALIGN_LEFT_VCENTER),
    {4, 16, {{2, (KIVO_WORD)aShade, nullptr}}},  /* vertical gradient */
    SETIMAGE(5, ALIGN_CENTER),
    COLOR(6, 0xFF606060),
    SETTEXT(7, acBack, 0xFFFFFFFF, ALIGN_CENTER),
};
const KIVO_ACTION_ITEM aPictureAction[] = {GOTO(6, 100, 1)};

#define N(a) (I32)(sizeof a / sizeof a[0])
#define CB (const void *)APP_cbScreen
KIVO_ROOT_INFO Home = {100, aHomeCreate, N(aHomeCreate), aHomeSetup, N(aHomeSetup), aHomeAction, N(aHomeAction), CB, 0};
KIVO_ROOT_INFO Text = {101, aTextCreate, N(aTextCreate), aTextSetup, N(aTextSetup), aTextAction, N(aTextAction), CB, 0};
KIVO_ROOT_INFO Picture = {102, aPictureCreate, N(aPictureCreate), aPictureSetup, N(aPictureSetup), aPictureAction, N(aPictureAction), CB, 0};

/* Swipes: home and text are neighbours; dragged left, home brings text in from the right
   beside it, dragged right, text brings home in from the left. Snapping takes 300 ms. */
const KIVO_SWIPE HomeSwipe = {0, KIVO_SWIPE_AXIS_X, 0, 0, 0, 0, (KIVO_WORD)&Text, 0, 300};
const KIVO_SWIPE TextSwipe = {0, KIVO_SWIPE_AXIS_X, 0, (KIVO_WORD)&Home, 0, 0, 0, 0, 300};

}  // namespace

extern "C" {

KIVO_ROOT_INFO *APP_apRoot[] = {&Home, &Text, &Picture};
const int APP_NumScreens = N(APP_apRoot);
extern const KIVO_SWIPE *const APP_apSwipe[] = {&HomeSwipe, &TextSwipe, nullptr};

extern const KIVO_RES_IMAGE APP_ResLogo = {nullptr, acLogo_dta};
extern const KIVO_RES_FONT APP_ResDejaVu16 = {{0, 0}, 0, acDejaVu16_xbf};

}  // extern "C"
