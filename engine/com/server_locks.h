#pragma once
// Live objects of the Tarnel server, for DllCanUnloadNow.
#include "platform/class_factory.h"

namespace tarnel::com {

tarnel::ServerLocks& TarnelLocks();

} // namespace tarnel::com
