/*
 * Declares the keyring logging category shared by the keyring sources.
 */
#pragma once
#include <QLoggingCategory>

namespace sardon {
Q_DECLARE_LOGGING_CATEGORY(lcKeyring)
}
