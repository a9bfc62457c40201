#pragma once
// The platform's scaling of a length between resolutions, as printing computes its font size.

namespace platform {

// a × b / c in 64 bits, rounded half away from zero.
int MulDiv(int a, int b, int c);

} // namespace platform
