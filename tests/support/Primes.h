#pragma once

// The smallest prime above n: a block length that no power of two divides,
// for tests that send a host's blocks of odd lengths.
inline int nextPrimeAbove (int n)
{
    for (int candidate = n + 1;; ++candidate)
    {
        bool prime = candidate > 1;
        for (int divisor = 2; divisor * divisor <= candidate && prime; ++divisor)
            prime = candidate % divisor != 0;
        if (prime)
            return candidate;
    }
}
