#pragma once
// Checks of the suite's one error form in tests: run an operation, get the
// message of the sardon::Error it throws (empty when it does not throw).

#include "common/core/error.h"

#include <QString>

#include <utility>

template <typename Operation>
QString errorOf(Operation &&operation)
{
    try {
        std::forward<Operation>(operation)();
    } catch (const sardon::Error &e) {
        return e.message();
    }
    return {};
}
