/*
 * Reads en.ts into a list of messages and checks it from several sides. Every entry must be
 * finished and keep its source's numbered placeholders. The compiled :/en.qm must give the same
 * text for each entry, and every IDS_ string literal in the program's source folders must have
 * English text. A few chosen keys must also translate as expected. initTestCase fills the message
 * list and loads the translator once, and every later test reads both.
 */
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

// Checks the English catalogue against the program's sources: every IDS_ key the code uses has
// an English text, and the compiled catalogue embedded in the program agrees with en.ts.

namespace {

// One catalogue entry: its context name, source text, translated text and the translation
// element's type attribute.
struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Each source element starts a new message under the last context name seen. The message is added
// only when a translation element follows, so a source without one is dropped. error is written
// to, so it must not be null, and it is left untouched on success.
QList<Message> readCatalogue(const QString &path, QString *error)
{
    QList<Message> messages;
    QFile file(path);
    // A file that cannot be opened gives an empty list and the file's error text.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            current = Message{context, xml.readElementText(), QString(), QString()};
        } else if (xml.name() == QLatin1String("translation")) {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            messages.append(current);
        }
    }
    // Messages parsed before an XML error are still returned along with the error text.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

// Keys written as string literals in the program's sources, with the file that uses each.
QHash<QString, QString> keysInSources(const QString &root)
{
    // Matches a quoted literal that starts with IDS_ and contains no quote or backslash. Capture 1
    // is the key without its quotes.
    static const QRegularExpression literal(QStringLiteral("\"(IDS_[^\"\\\\]+)\""));
    QHash<QString, QString> keys;
    const QStringList folders{QStringLiteral("ui"), QStringLiteral("app"), QStringLiteral("core"),
                              QStringLiteral("cli"), QStringLiteral("ios"), QStringLiteral("android"),
                              QStringLiteral("files"), QStringLiteral("itunes")};
    // Only these folders under root are searched, recursively, in .cpp and .h files. Files that
    // cannot be opened are skipped.
    for (const QString &folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            // A key found in several files keeps the last path seen. The path is stored relative
            // to root, with the joining slash dropped by mid.
            auto match = literal.globalMatch(text);
            while (match.hasNext())
                keys.insert(match.next().captured(1), path.mid(root.size() + 1));
        }
    }
    return keys;
}

// Example: Failed to Connect to %0:%1. gives the set {%0, %1}, and a repeated marker counts once.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QSet<QString> found;
    auto match = marker.globalMatch(text);
    while (match.hasNext())
        found.insert(match.next().captured(0));
    return found;
}

} // namespace

class TestCatalogue final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        m_messages = readCatalogue(QStringLiteral(QCP_SOURCE_DIR "/resources/en.ts"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_messages.size() > 100);
        // The compiled catalogue comes from the program's resources, and later tests compare it
        // with en.ts.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
    }

    void everyMessageIsFinished()
    {
        for (const Message &m : std::as_const(m_messages)) {
            // Extra placeholders in the English text are allowed. The error box entry's source has
            // only %1, while its text uses %1 and %2.
            const QString where = m.context + u'/' + m.source;
            // Any type attribute on a translation fails the test, naming the entry as
            // context/source.
            QVERIFY2(m.type.isEmpty(), qPrintable(where + QStringLiteral(" is marked ") + m.type));
            QVERIFY2(!m.translation.isEmpty(), qPrintable(where));
            QVERIFY2(!m.translation.startsWith(QLatin1String("IDS_")), qPrintable(where));
            // A key's numbered fields must all survive into the English text.
            QVERIFY2(placeholders(m.translation).contains(placeholders(m.source)), qPrintable(where));
        }
    }

    void compiledCatalogueMatchesSource()
    {
        for (const Message &m : std::as_const(m_messages)) {
            // The context and source are passed as UTF-8 bytes. An entry whose compiled text
            // differs or is missing fails.
            const QString shown = m_translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData());
            QVERIFY2(shown == m.translation, qPrintable(m.context + u'/' + m.source));
        }
    }

    void everyKeyUsedInSourcesIsTranslated()
    {
        QHash<QString, QString> english;
        // Keyed by source only, so a key found in several contexts keeps the text of the last one
        // read.
        for (const Message &m : std::as_const(m_messages))
            english.insert(m.source, m.translation);
        const QHash<QString, QString> used = keysInSources(QStringLiteral(QCP_SOURCE_DIR));
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            // A key absent from en.ts gives an empty string here and fails the check, naming the
            // file that uses it.
            const QString text = english.value(it.key());
            QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1String("IDS_")),
                     qPrintable(it.key() + QStringLiteral(" (used in ") + it.value() + QStringLiteral(") has no English text")));
        }
    }

    void knownTexts_data()
    {
        // The rows cover a plain source text, keys in several contexts, a source written in
        // Chinese, quotes and backslashes in the text, and placeholders %0 to %2.
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::newRow("product name") << QByteArray("QObject") << QStringLiteral("Quillmarten Contact Porter") << QStringLiteral("Quillmarten Contact Porter");
        QTest::newRow("menu entry") << QByteArray("MainWindow") << QStringLiteral("IDS_MI_BACKUP_CONTACTS") << QStringLiteral("Backup Contacts");
        QTest::newRow("tree root") << QByteArray("ItemModelMainTree") << QStringLiteral("IDS_ROOT_LOCALDB") << QStringLiteral("Local Databases");
        QTest::newRow("worker summary") << QByteArray("BackupContactsToLocalThread") << QStringLiteral("IDS_SUC_IMPORT_%1_TO_LOCALDB")
                                        << QStringLiteral("Successfully backup %1 contacts to Local Database.");
        QTest::newRow("shared connect failure") << QByteArray("QObject") << QStringLiteral("IDS_ANDROID_CONNECT_FAIL%0:%1")
                                                << QStringLiteral("Failed to Connect to %0:%1.");
        QTest::newRow("status in two workers") << QByteArray("AndroidSendChangesThread") << QStringLiteral("IDS_SYNC_START_SERVICE")
                                               << QStringLiteral("Starting Sync Service now...");
        QTest::newRow("source text in Chinese") << QByteArray("EditContactForm") << QString::fromUtf16(u"\u65b0\u589e\u8054\u7cfb\u4eba")
                                                << QStringLiteral("Add Contact");
        QTest::newRow("text with markup characters") << QByteArray("LocalDbSelForm") << QStringLiteral("IDS_INVALID_LOCALDB_NAME")
                                                     << QStringLiteral("Invalid Local Database name(can't contain \\ / : * ? \" < > |).");
        QTest::newRow("error box") << QByteArray("QObject") << QStringLiteral("IDS_ERROR_OCCUR_DESC_%1")
                                   << QStringLiteral("An Error Occurred. Please contact %2 for help. \n\nError info:\"%1\"");
    }

    void knownTexts()
    {
        QFETCH(QByteArray, context);
        QFETCH(QString, key);
        QFETCH(QString, english);
        // The key is passed as UTF-8 bytes, which is how the row with a non-ASCII source is looked
        // up.
        QCOMPARE(m_translator.translate(context.constData(), key.toUtf8().constData()), english);
    }

private:
    QList<Message> m_messages;
    QTranslator m_translator;
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
