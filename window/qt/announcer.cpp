#include "announcer.h"

#include <QAccessible>

namespace {

// Only while a screen reader listens: finding the widget's accessible interface for an event that
// nobody hears would cost a press more than the announcement itself.
void Tell(QWidget *widget, QAccessible::Event type)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(widget, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("announcement"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString &text)
{
    if (isVisible() && !text.isEmpty()) {
        // Screen readers are told that it goes and comes again with the new text, as hide() and
        // show() tell them, so that the same text twice in a row is heard twice. The widget
        // itself stays: hiding and showing it again took a fifth of a press's time.
        Tell(this, QAccessible::ObjectHide);
        setAccessibleName(text);
        Tell(this, QAccessible::ObjectShow);
        return;
    }
    hide();
    if (text.isEmpty())
        return;
    setAccessibleName(text);
    show();
}
