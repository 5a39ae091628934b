#pragma once
// The keyboard's lock states for the status bar's CAP, NUM and SCRL panes.

struct LockKeyStates {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// False when the window system does not tell (then every pane stays off).
bool ReadLockKeys(LockKeyStates& states);
