/*
 * Defines the keyring logging category, with info and higher enabled by default.
 */
#include "common/keyring/logging.h"

namespace sardon {
Q_LOGGING_CATEGORY(lcKeyring, "sardon.common.keyring", QtInfoMsg)
}
