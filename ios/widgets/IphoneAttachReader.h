#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class LocalDb;
class QWidget;

// Everything that happens in the window when an iPhone is attached, except the tree: the
// connection tips, the cache database "ios_cache/<udid>", and the read under a progress dialog.
// GUI thread only; blocks in its dialogs like every command.
class IphoneAttachReader final
{
    Q_DECLARE_TR_FUNCTIONS(IphoneAttachReader)

public:
    struct Result
    {
        std::shared_ptr<LocalDb> db; // null when nothing is to be shown
        QString deviceName;
    };

    // The modal tips box (passcode, iCloud, iTunes settings) shown before every read.
    static void showConnectionTips();

    // Tips, then the cache (errors shown with showError), then `beforeRead` (the window drops
    // the device's old node there), then the read. `db` of the result is set only when the read
    // succeeded. An identifier that cannot name a file is refused with an error box.
    [[nodiscard]] static Result read(const QString &udid, const std::function<void()> &beforeRead = {},
                                     unsigned replyTimeoutMs = 0);
};
