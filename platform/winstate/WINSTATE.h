/*
 * WINSTATE: a top-level window's size, position and splitter positions kept between runs in
 * the program's settings (platform/settings), and sizes that fit the screen.
 *
 * Guarantees:
 * - A restored or default window never exceeds the available geometry of the screen it opens
 *   on (the screen minus panels and docks), also with QT_SCALE_FACTOR: everything is measured
 *   in the device-independent pixels the window uses. Room is kept for the window manager's
 *   frame, so the title bar lands on the screen.
 * - The stored position is used only when the stored frame lies on a screen (its title bar
 *   visibly on it); otherwise the window gets `preferred` (clamped) centred on the available
 *   geometry of its screen, as without a stored state.
 * - After the first show, once the window manager has framed the window, the frame is
 *   checked once more and moved / shrunk into the available geometry when it sticks out.
 * - A maximised window is stored with its normal geometry and opens maximised again.
 * - Stored values are REG_BINARY "WindowGeometry" (a fixed little-endian record, checked
 *   for its tag and length before use) and "Splitter<N>" (QSplitter::saveState, N from 0 in
 *   the order of the list). A damaged or foreign value is ignored, never trusted.
 *
 * Qt Widgets, host only. Save calls are cheap; call them when the window closes.
 */
#ifndef WINSTATE_H
#define WINSTATE_H

#include <QList>
#include <QSize>

class QWidget;
class QSplitter;

/* Restores a top-level window's geometry and its splitters' states stored under the
   registry-style key path (platform/settings REG_ API, as REG_BINARY values "WindowGeometry"
   and "Splitter<N>"), clamped to the available geometry of the screen it lands on; without a
   stored state, or when the stored one does not fit any screen, the window gets `preferred`
   clamped to the available geometry and is centred on it (so the window manager's frame stays
   on screen). Call before the window is shown. */
void WINSTATE_Restore(QWidget* window, const char* keyPath, QSize preferred, const QList<QSplitter*>& splitters = {});
void WINSTATE_Save(const QWidget* window, const char* keyPath, const QList<QSplitter*>& splitters = {});
/* Clamps a size to the available geometry of the screen of `window` (for dialogs and
   defaults), less the room of the window manager's frame. */
QSize WINSTATE_Fit(const QWidget* window, QSize wanted);

/* Centres `window` (its frame) on the available geometry of its screen at its current size. */
void WINSTATE_Centre(QWidget* window);

#endif
