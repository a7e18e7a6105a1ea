// The yardstick for start-up: the least a Qt program does to show a window of Torvane's size
// (484 × 345 pixels, the client area of 7260 × 5175 twips) and font, with nothing inside.
#include <QApplication>
#include <QFont>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFont(QFont(QStringLiteral("Times New Roman"), 12));
    window.setFixedSize(484, 345);
    window.show();
    return app.exec();
}
