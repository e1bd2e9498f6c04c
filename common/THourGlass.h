#pragma once

#include <QCursor>
#include <QGuiApplication>

/// Shows the hourglass pointer while it lives and puts the previous pointer back on every exit,
/// failures included.
class THourGlass {
public:
    THourGlass() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~THourGlass() { QGuiApplication::restoreOverrideCursor(); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;
};
