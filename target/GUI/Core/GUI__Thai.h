/*
 * GUI__Thai.h: placement of Thai combining characters in text. C-compatible.
 */
#ifndef GUI__THAI_H
#define GUI__THAI_H

#ifdef __cplusplus
extern "C" {
#endif

/* OnOff non-zero installs the Thai character handler in the text loop's drawing hook
 * (GUI__pfDrawCharEXT), 0 puts back the core's GUI__DrawCharEXT. Returns 0 when the Thai
 * handler was installed before the call, 1 when it was not.
 *
 * With the handler, a base character followed by a lower vowel (U+0E38-U+0E3A) is drawn cut
 * off above its baseline, and a tone mark (U+0E48-U+0E4B) after an upper vowel or sign is
 * moved left by that vowel's advance. The handler keeps one character of look-ahead in static
 * state: text drawing must not be re-entered while it is installed. */
int GUI_UC_EnableThai(int OnOff);

#ifdef __cplusplus
}
#endif

#endif
