#include "core/localdb/StagedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kStagingMark = QStringLiteral(".reading");

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Data first, then the directory entry, so that a crash after the rename cannot leave the new
// name pointing at a file whose pages never reached the disk.
void syncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    // A hard link fails when the target exists, which makes "create only if absent" atomic
    // without renameat2, which some file systems lack.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // No hard links here (a FAT stick): check, then rename; the gap is a risk only between
    // two programs writing the same new file at once.
    if (::access(to.constData(), F_OK) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

StagedFile::StagedFile(const QString &targetPath)
    : m_target(targetPath)
    , m_staging(targetPath + kStagingMark + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()))
{
    removeStale(targetPath);
    removeWithJournal(m_staging);
}

StagedFile::~StagedFile()
{
    if (!m_committed)
        removeWithJournal(m_staging);
}

void StagedFile::commit(Replace replace)
{
    if (m_committed)
        return;
    if (!QFileInfo::exists(m_staging))
        raise(QCoreApplication::translate("StagedFile", "Cannot write the file %1.").arg(QDir::toNativeSeparators(m_target)));
    syncPath(m_staging, O_RDONLY);
    const QByteArray from = QFile::encodeName(m_staging);
    const QByteArray to = QFile::encodeName(m_target);
    const bool renamed = replace == Replace::Existing ? ::rename(from.constData(), to.constData()) == 0
                                                      : renameNoReplace(from, to);
    if (!renamed) {
        const int error = errno;
        if (replace == Replace::Never && error == EEXIST)
            raise(QCoreApplication::translate("StagedFile", "%1 already exists.").arg(QDir::toNativeSeparators(m_target)));
        raise(QCoreApplication::translate("StagedFile", "Cannot write the file %1: %2.")
                  .arg(QDir::toNativeSeparators(m_target), QString::fromLocal8Bit(std::strerror(error))));
    }
    m_committed = true;
    syncPath(QFileInfo(m_target).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void StagedFile::removeStale(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QString prefix = target.fileName() + kStagingMark;
    const QDir folder = target.absoluteDir();
    const QStringList candidates = folder.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : candidates) {
        QStringView rest = QStringView(name).mid(prefix.size());
        if (rest.endsWith(u"-journal"))
            rest.chop(8);
        // "<name>.reading" alone is what earlier versions staged under; no process owns it now.
        bool stale = rest.isEmpty();
        if (rest.startsWith(u'-')) {
            bool ok = false;
            const qint64 pid = rest.mid(1).toLongLong(&ok);
            stale = ok && (processIsGone(pid) || pid == QCoreApplication::applicationPid());
        }
        if (stale)
            QFile::remove(folder.filePath(name));
    }
}

bool refreshCacheFile(const QString &cachePath, const std::function<bool(const QString &stagingPath)> &fill,
                      StagedFile::Replace replace)
{
    StagedFile staged(cachePath);
    if (!fill(staged.stagingPath()))
        return false;
    staged.commit(replace);
    return true;
}
