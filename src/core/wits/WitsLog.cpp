/*
 * Defines the diron.wits log category; its debug messages stay off unless logging rules enable
 * them.
 */
#include "core/wits/WitsLog.h"

Q_LOGGING_CATEGORY(WitsLog, "diron.wits", QtInfoMsg)
