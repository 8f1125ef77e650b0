/*
 * Checks where the program keeps its data: by default a product folder inside a maker folder under
 * XDG_DATA_HOME, or, when a redirect file beside that product folder names an existing folder, a
 * product folder inside that folder. Every test gets a new temporary home and clears the cached
 * root first, because dataRoot() keeps the path it first resolved for the rest of the process.
 * Later calls return that same path and recreate the folder if it has gone.
 */
#include "core/folders/DataFolders.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The data root under the XDG data home, and the redirect file that moves it.
class TestDataFolders final : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    [[nodiscard]] QString makerFolder() const { return m_home->filePath(QStringLiteral("QuillMarten")); }
    [[nodiscard]] QString productId() const { return QString::fromUtf16(kProductId); }

    // Writes the redirect as raw bytes, so a test can place a NUL or a line break exactly. The
    // maker folder is made first because the file sits there before any data root exists.
    void writeRedirect(const QByteArray &content)
    {
        QDir().mkpath(makerFolder());
        QFile f(makerFolder() + QLatin1Char('/') + productId() + QStringLiteral(".redirect"));
        // On failure QVERIFY returns from this helper only. The failure is still recorded for the
        // running test.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    // Qt Test runs this before every test function and data row. Without the cache reset, the root
    // resolved by an earlier test would carry over into the next one.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
        resetDataRootCache();
    }

    void defaultLocation()
    {
        // The application data folder is the XDG data home itself.
        QCOMPARE(applicationDataDir().absolutePath(), QDir(m_home->path()).absolutePath());
        QVERIFY(readRedirect().isEmpty());
        const QString expected = makerFolder() + QLatin1Char('/') + productId();
        // The product folder does not exist until the first dataRoot() call creates it.
        QVERIFY(!QDir(expected).exists());
        QCOMPARE(dataRoot().absolutePath(), expected);
        QVERIFY(QDir(expected).exists());
        // The local database folder is the data subfolder of the root, and asking for it creates
        // it.
        QCOMPARE(localDbFolder().absolutePath(), expected + QStringLiteral("/data"));
        QVERIFY(QDir(expected + QStringLiteral("/data")).exists());
        QCOMPARE(productId(), QStringLiteral("7C2B90E4A1D35F68B04E9DA17F3C5E21"));
    }

    void redirect_data()
    {
        QTest::addColumn<QByteArray>("suffix"); // appended to an existing folder's path
        QTest::addColumn<bool>("followed");
        QTest::newRow("plain path") << QByteArray() << true;
        // Only the bytes before the first NUL are read as the path; the rest is ignored.
        QTest::newRow("up to the first NUL") << QByteArray("\0garbage", 8) << true;
        // A trailing line break stays part of the path, so it names no folder and the default root
        // is used.
        QTest::newRow("trailing line break names no folder") << QByteArray("\n") << false;
        // A redirect to a folder that does not exist is ignored rather than created.
        QTest::newRow("dangling") << QByteArray("/missing") << false;
    }

    void redirect()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(bool, followed);
        QTemporaryDir target;
        // The non-ASCII folder name shows that the redirect is read as UTF-8.
        const QString folder = target.path() + QStringLiteral("/Données 数据");
        QVERIFY(QDir().mkpath(folder));
        writeRedirect(folder.toUtf8() + suffix);
        if (followed) {
            QCOMPARE(readRedirect(), folder);
            QCOMPARE(dataRoot().absolutePath(), folder + QLatin1Char('/') + productId());
            // When the redirect is followed, the default product folder is never created.
            QVERIFY(!QDir(makerFolder() + QLatin1Char('/') + productId()).exists());
        } else {
            QVERIFY(readRedirect().isEmpty());
            QCOMPARE(dataRoot().absolutePath(), makerFolder() + QLatin1Char('/') + productId());
        }
    }

    void cachedForTheProcessAndRecreated()
    {
        const QString root = dataRoot().absolutePath();
        QTemporaryDir target;
        writeRedirect(target.path().toUtf8());
        QCOMPARE(dataRoot().absolutePath(), root); // a new redirect takes effect at the next start
        // After the cached root is removed, the next call returns the same path and creates it
        // again, together with its data subfolder.
        QVERIFY(QDir(root).removeRecursively());
        QCOMPARE(dataRoot().absolutePath(), root);
        QVERIFY(QDir(root).exists());
        QVERIFY(QDir(localDbFolder()).exists());
    }

    void subFolders()
    {
        // The second argument decides whether the subfolder is created: true makes it, false only
        // returns its path.
        const QDir cache = dataSubFolder(QString::fromUtf16(kIosCacheFolder), true);
        QVERIFY(cache.exists());
        QCOMPARE(cache.dirName(), QStringLiteral("ios_cache"));
        const QDir virt = dataSubFolder(QString::fromUtf16(kIosVirtualFolder), false);
        QVERIFY(!virt.exists()); // the virtual folders are never created by the program
    }
};

// Runs the test object without creating a GUI application object.
QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_datafolders.moc"
