/*
 * Defines the program's logging categories, each with warning as its lowest level enabled by
 * default, and installs the start-up rule that silences JPEG decoder warnings.
 */
#include "core/log/LogCategories.h"

Q_LOGGING_CATEGORY(lcIos, "qcp.ios", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAndroid, "qcp.android", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAdb, "qcp.android.adb", QtWarningMsg)
Q_LOGGING_CATEGORY(lcEdit, "qcp.edit", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "qcp.ui", QtWarningMsg)

namespace logging {

void setDefaultRules()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio.jpeg.warning=false"));
}

} // namespace logging
