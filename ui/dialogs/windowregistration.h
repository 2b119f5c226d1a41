#pragma once

struct WindowHooks;

// Puts this folder's windows into the window hooks: the add-device window (with empty
// fields, or for an invite) and the edit-device window. Each hook makes a new window over
// the active one and returns once it has closed. The program calls it once at start.
void RegisterDialogWindows(WindowHooks& hooks);
