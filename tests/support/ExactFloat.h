#pragma once

#include <functional>

// Exact float comparison, for tests that expect a value bit for bit (zeros of
// either sign compare equal, NaN equals nothing): the name says the exactness
// is meant.
inline bool exactlyEqual (float a, float b)
{
    return std::equal_to<float>() (a, b);
}
