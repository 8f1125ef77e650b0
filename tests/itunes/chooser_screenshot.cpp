// Shows the backup chooser over a generated backup folder and saves what the screen shows:
//     xvfb-run -a build/tests/itunes/itunes-chooser-screenshot OUT.png
#include "itunes/widgets/DataSourceSelForm.h"
#include "tests/itunes/BackupFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);
    // Output path from the first argument, else chooser.png in the working folder.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chooser.png");

    QTemporaryDir root;
    backupfixture::Options bob;
    bob.deviceName = QStringLiteral("Bob's iPhone");
    // Two backups with the default options, the second under Bob's name, so the chooser lists two
    // devices.
    backupfixture::writeBackup(root.filePath(QStringLiteral("0123456789abcdef0123456789abcdef01234567")), QString(), QString());
    backupfixture::writeBackup(root.filePath(QStringLiteral("00008030-001A2B3C4D5E6F70-20261130-091500")), QString(), QString(), bob);

    DataSourceSelForm form;
    // main never calls exec, so these timers can only fire while chooseBackup runs an event loop.
    // The first selects a device and places the form; the second grabs the screen region around
    // the frame with a 20-pixel margin, saves it and rejects the form.
    QTimer::singleShot(500, &form, [&] {
        form.deviceBox()->setCurrentIndex(0);
        form.move(40, 40);
    });
    QTimer::singleShot(1200, &form, [&] {
        const QRect area = form.frameGeometry().adjusted(-20, -20, 20, 20);
        form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(out);
        form.reject();
    });
    DataSourceSelForm::iTunesBackupInfo info;
    form.chooseBackup(info, QDir(root.path()));
    // The exit code does not reflect whether the image was saved.
    return 0;
}
