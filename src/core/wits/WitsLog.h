#pragma once

#include <QLoggingCategory>

// The WITS output's log ("diron.wits"; its debug lines, such as the first bytes a receiver sends
// back, show with QT_LOGGING_RULES="diron.wits.debug=true").
Q_DECLARE_LOGGING_CATEGORY(WitsLog)
