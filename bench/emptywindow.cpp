// The floor of the start-up benchmark: an empty Qt main window, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
