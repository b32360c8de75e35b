// The yardstick for the start-up benchmark: the smallest Qt Widgets
// program that maps a window the size of the main window and paints a face
// on it, one the benchmark can tell from the empty screen.
#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class Face : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x2f, 0x6b, 0xb0));
        painter.fillRect(rect().adjusted(8, 8, -8, -8), QColor(0xe8, 0xb0, 0x3c));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Face window;
    window.setWindowRole(QStringLiteral("minimal"));
    window.resize(321, 257);
    window.show();
    return app.exec();
}
