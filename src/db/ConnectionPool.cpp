/*
 * Keeps the process-wide pooling switch in an atomic flag that any thread can read.
 */
#include "ConnectionPool.h"

#include <atomic>

namespace sd {

namespace {
std::atomic<bool> pooling{true};
}

void setConnectionPooling(bool on)
{
    pooling = on;
}

bool connectionPooling()
{
    return pooling;
}

} // namespace sd
