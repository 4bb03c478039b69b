#pragma once
// A process id that no running program has: that of a child which has ended
// and been waited for, as a program killed while it held a file leaves it.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ketterly::test_support {

inline pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace ketterly::test_support
