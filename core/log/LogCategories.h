#pragma once

#include <QLoggingCategory>

// The program's diagnostic lines, by subsystem. Debug and info lines are off unless asked for,
// e.g. QT_LOGGING_RULES="qcp.ios.debug=true" or "qcp.*.debug=true"; warnings are on. Debug lines
// may name contacts (they trace a read record by record); warnings never carry personal data.
Q_DECLARE_LOGGING_CATEGORY(lcIos)     // "qcp.ios": iPhone reading and device events
Q_DECLARE_LOGGING_CATEGORY(lcAndroid) // "qcp.android": reading from and writing to Android phones
Q_DECLARE_LOGGING_CATEGORY(lcAdb)     // "qcp.android.adb": the adb device monitor and server
Q_DECLARE_LOGGING_CATEGORY(lcEdit)    // "qcp.edit": the change list of an edited contact
Q_DECLARE_LOGGING_CATEGORY(lcUi)      // "qcp.ui": the window's lists and views

namespace logging {

// The programs' default rules, set at start-up: the image decoders' per-picture complaints
// (a damaged JPEG warns once for every time it is drawn) stay off. QT_LOGGING_RULES, read after
// these, can turn them back on.
void setDefaultRules();

} // namespace logging
