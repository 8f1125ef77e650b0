#include "ios/widgets/IphoneUsbSupport.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTranslator translator;
    // The window texts are keys; without the built-in catalogue the user would see them raw.
    if (translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);

    MainWindow window;
    window.showMaximized();
    // Without the USB service no iPhone is ever seen: say so once, never block the start.
    IphoneUsbSupport::check();
    return app.exec();
}
