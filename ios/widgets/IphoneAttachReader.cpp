/*
 * Shows the connection tips box, then reads an attached iPhone's contacts into a per-device cache
 * database under a progress dialog. The tips box rewrites every readable picture tag of its rich
 * text with an explicit width and height at one shared scale. Once shown, it lowers that scale
 * until the pictures fit the label and the box fits the screen's free area, then centres the box.
 * read() keeps a fixed order: tips, cache path, database, the caller's hook, then the worker. It
 * hands back the database only when the worker's run succeeded.
 */
#include "ios/widgets/IphoneAttachReader.h"

#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "ios/IOSCachePath.h"
#include "ios/widgets/IOSSyncToPCThread.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"
#include "ui/common/TaskRunner.h"
#include "ui/common/WinMovable.h"

#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

// Room left between the box and the screen's edges.
constexpr int kScreenMargin = 8;
// Below this the pictures would no longer show what to tap.
constexpr double kSmallestScale = 0.3;

// The tips text with every picture drawn at `scale` of its own size.
QString withPicturesScaled(const QString &text, double scale, int *widest, int *totalHeight)
{
    // Group 1 captures the src value; any other attributes of the tag are dropped when it is
    // rewritten.
    static const QRegularExpression picture(QStringLiteral("<img\\s+src=\"([^\"]+)\"[^>]*>"));
    QString result;
    qsizetype done = 0;
    *widest = 0;
    *totalHeight = 0;
    auto it = picture.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString source = match.captured(1);
        // Only the image header is read for its size, so the pictures are not decoded here.
        const QSize natural = QImageReader(source).size();
        result += text.mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
        // An unreadable picture keeps its tag unchanged and adds nothing to the widest or total
        // height.
        if (!natural.isValid()) {
            result += match.captured(0);
            continue;
        }
        // For example, a 600×400 picture at scale 0.5 is written as 300×200.
        const QSize shown = (QSizeF(natural) * scale).toSize();
        *widest = std::max(*widest, shown.width());
        *totalHeight += shown.height();
        result += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />")
                      .arg(source.toHtmlEscaped())
                      .arg(shown.width())
                      .arg(shown.height());
    }
    // Appends whatever follows the last picture tag.
    return result + text.mid(done);
}

// The tips with their two pictures: at full size where the screen has room, else scaled down
// until the whole box, pictures uncut, fits the screen's free area.
class ConnectionTipsBox final : public QMessageBox
{
    Q_DISABLE_COPY_MOVE(ConnectionTipsBox)

public:
    explicit ConnectionTipsBox(const QString &text)
        : m_text(text)
    {
        // Scale 1.0 here gives the full-size width and height that fitScreen starts from.
        setText(withPicturesScaled(m_text, m_scale, &m_widest, &m_picturesHeight));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class must size the box first so that height() and the label width below are
        // current.
        QMessageBox::showEvent(event); // sizes the box for its text
        fitScreen();
    }

private:
    void fitScreen()
    {
        const QRect free = screen()->availableGeometry().adjusted(kScreenMargin, kScreenMargin, -kScreenMargin,
                                                                  -kScreenMargin);
        // Each round sets the text again, which sizes the box again; the size converges quickly.
        for (int round = 0; round < 4; ++round) {
            const auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            // Falls back to the box width if the message box's label cannot be found.
            const int room = label ? label->contentsRect().width() : width();
            double next = m_scale;
            if (m_widest > room)
                next = std::min(next, m_scale * room / m_widest);
            // For example, pictures 800 px high and a box 100 px taller than the free area give a
            // scale of 7/8 of the current one.
            const int over = height() - free.height();
            if (over > 0 && m_picturesHeight > 0)
                next = std::min(next, m_scale * (m_picturesHeight - over) / m_picturesHeight);
            // Once clamped to the smallest scale, the next round finds no drop and stops.
            next = std::max(next, kSmallestScale);
            // Stops unless the scale falls by at least half a percent, which ends the loop once
            // the size has settled.
            if (next >= m_scale - 0.005)
                break;
            m_scale = next;
            setText(withPicturesScaled(m_text, m_scale, &m_widest, &m_picturesHeight));
            adjustSize();
        }
        // Wholly on the screen, centred where it has room.
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(free.center());
        // A box larger than the free area keeps its top-left corner on the screen rather than
        // staying centred.
        move(std::max(placed.left(), free.left()), std::max(placed.top(), free.top()));
    }

    QString m_text;
    double m_scale = 1.0;
    int m_widest = 0;
    int m_picturesHeight = 0;
};

} // namespace

void IphoneAttachReader::showConnectionTips()
{
    ConnectionTipsBox box(QCoreApplication::translate("MainWindow", "IDS_IPHONE_CONNECTIONS_CONTACTS_SYNC_TIPS"));
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QCoreApplication::translate("QObject", "Quillmarten Contact Porter"));
    box.setTextFormat(Qt::RichText);
    WinMovable mover(&box);
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setStyleSheet(loadStyleSheet(applicationStyleSheetPath()) + QStringLiteral("\r\nQMessageBox{background:#FAFAFA;}"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

IphoneAttachReader::Result IphoneAttachReader::read(const QString &udid, const std::function<void()> &beforeRead,
                                                    unsigned replyTimeoutMs)
{
    showConnectionTips();
    const QString path = iosCacheDbPath(udid);
    // An empty path means the identifier was refused, so no database is created.
    if (path.isEmpty()) {
        showError(tr("The device identifier \"%1\" cannot be used as a file name.").arg(udid));
        return {};
    }
    auto db = std::make_shared<LocalDb>(path, std::make_shared<IOSContactCombineRule>());
    // Runs after the database exists but before anything is read into it.
    if (beforeRead)
        beforeRead();

    TaskRunner task(nullptr, QString());
    IOSSyncToPCThread worker(udid, db.get(), task.form());
    // Zero leaves the worker's default reply timeout.
    if (replyTimeoutMs > 0)
        worker.setReplyTimeoutMs(replyTimeoutMs);
    // On failure the empty result drops the only reference to the database.
    if (!task.run(worker))
        return {};
    return {db, worker.deviceName()};
}
