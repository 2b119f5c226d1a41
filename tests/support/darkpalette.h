#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "core/app.h"

namespace TestSupport {

// A dark palette as a desktop in its dark appearance gives: set on the application, it makes
// App::InDarkMode true (the window colour is dark).
inline QPalette DarkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    return palette;
}

// The dark or the light appearance for as long as it lives: the application's palette and
// App::InDarkMode as a desktop in that appearance sets them, both put back afterwards.
class ScopedAppearance {
public:
    explicit ScopedAppearance(bool dark) : mSaved(QApplication::palette()) {
        if (dark) {
            QApplication::setPalette(DarkPalette());
        }
        corvelApp->InDarkMode = dark;
    }
    ~ScopedAppearance() {
        QApplication::setPalette(mSaved);
        corvelApp->InDarkMode = false;
    }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    const QPalette mSaved;
};

}  // namespace TestSupport
