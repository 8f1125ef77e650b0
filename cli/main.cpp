#include "cli/CliApp.h"
#include "cli/Interruption.h"
#include "core/log/LogCategories.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    // First: a signal must find the program able to roll back from the start.
    interruption::install();
    // Printed cards (export to PDF) need fonts, hence a GUI application; it never opens a window,
    // so it runs on the offscreen platform and works without a display.
    bool printing = false;
    if (argc > 1 && qstrcmp(argv[1], "export") == 0) {
        for (int i = 2; i < argc; ++i)
            printing = printing || QByteArray(argv[i]).toLower().endsWith("pdf");
    }
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a session (cron, ssh) the GUI application would complain on stderr about the
    // missing runtime folder; give it a private one for this run instead.
    std::unique_ptr<QTemporaryDir> runtimeDir;
    if (printing && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtimeDir = std::make_unique<QTemporaryDir>();
        if (runtimeDir->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
    }
    std::unique_ptr<QCoreApplication> application;
    if (printing)
        application = std::make_unique<QGuiApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    logging::setDefaultRules();
    QCoreApplication::setApplicationName(QStringLiteral("contact-porter-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QCP_VERSION));

    // UTF-8 whatever the locale says: names in any script must reach pipes and files intact.
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);

    return CliApp().run(QCoreApplication::arguments().mid(1), out, err);
}
