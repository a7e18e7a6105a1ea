#pragma once

#include <QWidget>

// An empty widget that screen readers hear as a notification each time it is told a text:
// Qt 6.4 has no announcement event, and Orca speaks a notification as it is shown. It takes no
// room and no focus.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget *parent = nullptr);

    void announce(const QString &text);
};
