#include "cli/CliApp.h"

#include <QCoreApplication>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("contact-porter-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QCP_VERSION));

    // UTF-8 whatever the locale says: names in any script must reach pipes and files intact.
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);

    return CliApp().run(QCoreApplication::arguments().mid(1), out, err);
}
