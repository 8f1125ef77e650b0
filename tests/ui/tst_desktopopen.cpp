/*
 * Checks that openFolderInExplorer and openWithShell hand the desktop the expected URL: local
 * folders and files as file URLs, and web addresses with their scheme and host kept. initTestCase
 * registers UrlCatcher as the QDesktopServices handler for the file, https and http schemes, so
 * whatever reaches the desktop lands in its list instead of starting a program. cleanupTestCase
 * unregisters the handlers. init empties the list before each test, so each comparison sees only
 * that test's calls.
 */
#include "ui/common/DesktopOpen.h"

#include <QDesktopServices>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Catches what would be handed to the desktop, so no browser or file manager starts.
class UrlCatcher final : public QObject
{
    Q_OBJECT
public:
    // URLs received, in the order they arrived; init clears this before each test.
    QList<QUrl> urls;
public slots:
    // Qt calls this slot by name, so its name must stay equal to the "open" string passed to
    // setUrlHandler.
    void open(const QUrl &url) { urls.append(url); }
};

class TestDesktopOpen final : public QObject
{
    Q_OBJECT
    UrlCatcher m_catcher;

private slots:
    void initTestCase()
    {
        for (const char *scheme : {"file", "https", "http"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_catcher, "open");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"file", "https", "http"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void init() { m_catcher.urls.clear(); }

    void folderOpensAsLocalFile()
    {
        QTemporaryDir dir;
        // The accented letter and the space check that the path survives conversion to a file URL
        // unchanged.
        const QString folder = dir.filePath(QStringLiteral("Données 1"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(openFolderInExplorer(folder));
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void webAddressOpensAsItIs()
    {
        // Only the scheme and host are compared, so how the space in the query gets encoded does
        // not affect the result.
        QVERIFY(openWithShell(QStringLiteral("https://quillmarten.example/help?topic=a b")));
        QCOMPARE(m_catcher.urls.size(), 1);
        QCOMPARE(m_catcher.urls.first().scheme(), QStringLiteral("https"));
        QCOMPARE(m_catcher.urls.first().host(), QStringLiteral("quillmarten.example"));
    }

    void fileOpensAsLocalFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("export.html"));
        // The file is never created; only the URL handed over is checked.
        QVERIFY(openWithShell(file));
        QCOMPARE(m_catcher.urls, QList<QUrl>{QUrl::fromLocalFile(file)});
    }
};

// The moc include is needed because both Q_OBJECT classes are declared in this .cpp file.
QTEST_MAIN(TestDesktopOpen)
#include "tst_desktopopen.moc"
