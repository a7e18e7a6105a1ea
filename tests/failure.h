#pragma once

#include <new>
#include <stdexcept>

// The kinds of failure a control may raise while the form works, for the tests of the
// windows' catch-all paths.
enum class Failure { None, OutOfMemory, StandardException, Anything };

inline void Raise(Failure failure)
{
    switch (failure) {
    case Failure::None:
        return;
    case Failure::OutOfMemory:
        throw std::bad_alloc();
    case Failure::StandardException:
        throw std::runtime_error("the control failed");
    case Failure::Anything:
        throw 42;
    }
}
