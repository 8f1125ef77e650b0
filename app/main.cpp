#include "core/log/LogCategories.h"
#include "ios/widgets/IphoneUsbSupport.h"
#include "ui/mainwindow/MainWindow.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    logging::setDefaultRules();
    // The installed menu entry and icon carry the application id; desktops match windows to it.
    const QString appId = QStringLiteral("example.quillmarten.ContactPorter");
    QGuiApplication::setDesktopFileName(appId);
    QIcon fallback;
    for (int size : {16, 32, 48, 256})
        fallback.addFile(QStringLiteral(":/hicolor/%1x%1/apps/%2.png").arg(size).arg(appId));
    QApplication::setWindowIcon(QIcon::fromTheme(appId, fallback));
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
