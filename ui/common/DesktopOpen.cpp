/*
 * Hands folders, files and web addresses to the desktop's default handlers through
 * QDesktopServices. When the desktop refuses, it falls back to a styled, frameless, draggable
 * warning box that shows the target as selectable text with a Copy button. openFolderOrShowPath
 * and openOrShowAddress each try their opener and show the box only when it returns false.
 */
#include "ui/common/DesktopOpen.h"

#include "ui/common/StyleSheet.h"
#include "ui/common/WinMovable.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool openFolderInExplorer(const QString &path)
{
    // QFileInfo resolves a relative path against the current directory, so the URL carries a full
    // path.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openWithShell(const QString &target)
{
    // A web address opens as it is; anything else is a local file. One-letter schemes are
    // drive letters of pasted Windows paths, not schemes.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // For example, "mailto:x" matches and is opened as an address, while "C:\Users" fails because
    // the pattern needs at least two characters before the colon.
    if (scheme.match(target).hasMatch())
        return QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
}

void showUnopenedTarget(const QString &what, const QString &target)
{
    QMessageBox box(QMessageBox::Warning, QObject::tr("Quillmarten Contact Porter"),
                    what + QStringLiteral("\n\n") + target, QMessageBox::NoButton, nullptr);
    box.setTextFormat(Qt::PlainText);
    // The path or address is there to be copied by hand.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    WinMovable mover(&box);
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setStyleSheet(loadStyleSheet(applicationStyleSheetPath()));
    QPushButton *copy = box.addButton(QObject::tr("Copy"), QMessageBox::ActionRole);
    // The lambda keeps its own copy of target, so the clipboard gets the bare path or address
    // without the `what` sentence.
    QObject::connect(copy, &QPushButton::clicked, &box, [target] { QGuiApplication::clipboard()->setText(target); });
    box.addButton(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void openFolderOrShowPath(const QString &path, const QString &what)
{
    if (!openFolderInExplorer(path))
        showUnopenedTarget(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

void openOrShowAddress(const QString &target, const QString &what)
{
    if (!openWithShell(target))
        showUnopenedTarget(what, target);
}
