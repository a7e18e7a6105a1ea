#include "announcer.h"

Announcer::Announcer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("announcement"));
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::announce(const QString &text)
{
    hide();
    if (text.isEmpty())
        return;
    setAccessibleName(text);
    // Shown again, so that the same text twice in a row is heard twice.
    show();
}
