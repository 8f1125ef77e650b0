#pragma once

#include "android/IAndroidConnector.h"

#include <QString>

#include <memory>
#include <optional>

class AndroidContactsDb;
class QWidget;

struct AndroidPhoneReading
{
    std::shared_ptr<AndroidContactsDb> db;
    // The name the phone gave itself; the device identifier when it gave none.
    QString deviceName;
};

// Reads a phone into its cache ("android_cache/<deviceId>") under a progress dialog, the way the
// window does when a phone is attached or connected over WiFi. The reading goes into a file of
// its own that replaces the cache only when the whole phone was read, so a failed or cancelled
// reading keeps the last good cache on disk. Errors are shown to the user; nullopt then.
std::optional<AndroidPhoneReading> readAndroidPhone(QWidget *parent, const QString &deviceId,
                                                    const PAndroidConnector &connector);
