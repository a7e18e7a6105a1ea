// The second yardstick for start-up: the empty window with one line of text, Torvane's title.
// The first text drawn pays for reading the font configuration and loading the font, which the
// empty window never does; against this one the rest of Torvane's start-up shows alone.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    window.setFixedSize(484, 345);
    QLabel title(QStringLiteral("Информатика - целочислено частно и остатък"), &window);
    title.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title.setGeometry(56, 0, 361, 25);
    window.show();
    return app.exec();
}
