// The privilege to restart the machine, which setup asks for on the NT family.
#pragma once

// True: restarting needs no privilege of the process here (the session asks
// the system), so there is nothing to take.
inline bool TakeShutdownPrivilege() { return true; }
