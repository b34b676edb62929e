/*
 * GUI: the window mode of Glyvex, entered after the command line when the program does not
 * end through -exit: the application object, the main window and the hooks.
 */
#ifndef GLYVEX_GUI_H
#define GLYVEX_GUI_H

/* Runs the window until it is closed. OpenNew: the command line was empty (the New dialog
   opens at once). Show: the window is shown (no -hide). Returns the exit code. */
int GUI_Main(int argc, char** argv, int OpenNew, int Show);

#endif
