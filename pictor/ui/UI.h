/* UI: the window front end of Pictor, entered after the command line when no "exit" ran. */
#ifndef UI_H
#define UI_H

/* Creates the application object and the main window (showing an image the command line left),
   runs the event loop until the window closes and returns the exit code of the command line.
   Without a display to open the window on it says so and returns at once. */
int UI_Run(int argc, char** argv);

/* After the event loop: text on the clipboard is cut to its first 4,095 characters as 8-bit
   text, the clipboard cleared and the text put back as plain text, so it outlives the program
   (the window system's clipboard keeper takes it over when the application object ends). */
void UI_HandOverClipboard(void);

#endif
