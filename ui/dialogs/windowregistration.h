#pragma once

struct WindowHooks;

// Puts this folder's windows into the window hooks: the add-device and add-folder windows
// (with empty fields, for an invite, or for a folder dropped on the folder list) and the
// edit-device window, each made over the active one, modal, returning once it has closed;
// and the edit-folder window, which is not modal and deletes itself once closed. The
// program calls it once at start.
void RegisterDialogWindows(WindowHooks& hooks);
