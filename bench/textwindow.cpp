// The second floor of the start-up benchmark: a main window with a menu, a line of text and a
// status bar, so that, like the editor, it loads the fonts before its window can show.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Text"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
    window.setCentralWidget(new QLabel(QStringLiteral("A line of text.")));
    window.statusBar()->addWidget(new QLabel(QStringLiteral("Ready")));
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
