// The baseline for start-up time and memory: a bare Qt Widgets program that
// opens one empty window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare");
    window.move(2, 2);
    window.resize(1362, 719);
    window.show();
    return app.exec();
}
