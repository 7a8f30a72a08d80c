// Prints the size and hot spot of the pointer's current cursor image on the
// X display, "WIDTHxHEIGHT HOTX,HOTY", for the Xvfb checks. Exit 1 without
// a display or the XFixes extension.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        XCloseDisplay(display);
        return 1;
    }
    std::printf("%dx%d %d,%d\n", image->width, image->height, image->xhot, image->yhot);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
