/*
 * Scales a by b/c through a 64-bit product, so two ints cannot overflow before the division; a
 * zero c gives -1.
 */
#include "MulDiv.h"

namespace platform {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = (c < 0 ? -c : c) / 2;
    const bool negative = (product < 0) != (c < 0);
    // For 7, 3, 2: (21 + 1) / 2 = 11, and -7 gives -11.
    const long long magnitude = ((product < 0 ? -product : product) + half) / (c < 0 ? -c : c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

} // namespace platform
