#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The window's own accessible objects, for QAccessible::installFactory: the text fields, whose
// text is one run of attributes (Qt 6.4's own gives a run of no characters at every offset, and
// Orca then reads a value without its last character), and the announcer, a notification.
QAccessibleInterface *AccessibleControl(const QString &className, QObject *object);
