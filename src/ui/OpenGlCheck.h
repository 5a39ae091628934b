#pragma once
// Whether the 3D view can draw here: it needs OpenGL 3.3 with the core
// profile's functions. Checked once at start-up, before any window exists,
// so that a system without it gets a clear message instead of a broken view.

#include <QString>

// Makes a context of the default surface format (the one the view asks for)
// current on an offscreen surface and checks what it offers. Empty when the
// view can draw; otherwise what is missing, as a phrase that completes
// "... but " (for example "this system offers OpenGL 3.0 only").
// Needs the QGuiApplication.
QString OpenGlUnavailableReason();
