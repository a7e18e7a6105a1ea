#pragma once

#include <QIcon>
#include <QStringList>

// The window icon from the pictures the program carries, in every size or in those a window
// manager draws itself. X11 takes every size of a window icon along with the window, all its
// pixels at start. Where the icon theme in one of dataDirectories (the XDG data folders) has the
// program's icon under its app id in the largest size, as an installed program's has, docks and
// task switchers show that one, so the window carries the sizes up to LargestDrawnByTheWindow
// only; elsewhere its own are all there is, and it carries every size.
inline constexpr int LargestDrawnByTheWindow = TORVANE_LARGEST_ICON_DRAWN_BY_WINDOW;
QIcon WindowIcon(const QStringList &dataDirectories);
