#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The main window's own pictures, through the image store: the toolbar's 32-point
// "devices32lt/dk", "folders32lt/dk" and "exchange32lt", the invite lists' 20-point accept button
// "plus20lt/dk", and the partner banner "mainwindowtidewelllt" (dark ink on a light sea) and
// "mainwindowtidewelldk" (light ink on a dark sea), 600 × 88 with its subtitle, which the partner
// set-up window shows too. A null pixmap for any other name.
QPixmap MainWindowPicture(const QString& name);
// At another size: the main window's banner is smaller and carries the name alone.
QPixmap MainWindowPicture(const QString& name, QSize size);
