#pragma once

#include <QString>

#include <functional>

// A new version of a file built under a staging name beside it ("<path>.reading-<pid>") and put
// in place with one rename(2): at every instant the path holds either the old or the new complete
// file, whatever happens to the process. Staging files left by killed processes are removed when
// the next one for the same path is made. Throws std::runtime_error with a message to show.
class StagedFile final
{
public:
    enum class Replace { Existing, Never };

    explicit StagedFile(const QString &targetPath);
    // Removes the staging file (and an SQLite journal beside it) unless committed.
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    [[nodiscard]] const QString &targetPath() const { return m_target; }
    [[nodiscard]] const QString &stagingPath() const { return m_staging; }

    // Flushes the staging file to disk and renames it to the target. With Replace::Never an
    // existing target is left alone and the commit fails. Every database on the staging file must
    // be closed first.
    void commit(Replace replace = Replace::Existing);

    // Staging files of `targetPath` whose process is gone.
    static void removeStale(const QString &targetPath);

private:
    QString m_target;
    QString m_staging;
    bool m_committed = false;
};

// Fills a fresh staging file with `fill` and puts it in place of `cachePath` when `fill` returns
// true. When `fill` returns false (canceled) or throws, the cache stays as it was and the staging
// file goes. True when the cache was replaced.
bool refreshCacheFile(const QString &cachePath, const std::function<bool(const QString &stagingPath)> &fill,
                      StagedFile::Replace replace = StagedFile::Replace::Existing);
