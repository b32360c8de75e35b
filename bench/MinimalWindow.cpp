// The yardstick for the start-up benchmark: the smallest Qt Widgets
// program that maps a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowRole(QStringLiteral("minimal"));
    window.resize(321, 257);
    window.show();
    return app.exec();
}
