/*
 * Reads the Caps, Num and Scroll Lock indicators from the X server. Without X11 support or an X11
 * display it returns false and leaves the states untouched.
 */
#include "ui/LockKeys.h"

#include <QGuiApplication>

#ifdef VARDELIN_HAVE_X11
// X11 last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

bool ReadLockKeys(LockKeyStates& states)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // Static, so the server is asked for the names once.
    static const Atom caps = XInternAtom(display, "Caps Lock", False);
    static const Atom num = XInternAtom(display, "Num Lock", False);
    static const Atom scroll = XInternAtom(display, "Scroll Lock", False);
    auto read = [display](Atom indicator) {
        Bool on = False;
        // An indicator the keyboard lacks makes the call fail and reads as off.
        return XkbGetNamedIndicator(display, indicator, nullptr, &on, nullptr, nullptr) && on;
    };
    states.caps = read(caps);
    states.num = read(num);
    states.scroll = read(scroll);
    return true;
}
#else
bool ReadLockKeys(LockKeyStates&)
{
    return false;
}
#endif
