/*
 * Keeps one process-wide exception sink and hands the exception being handled to it, or to
 * qWarning when none is set.
 */
#include "Guard.h"

#include <QtGlobal>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {
ExceptionSink g_sink;
} // namespace

ExceptionSink SetExceptionSink(ExceptionSink sink)
{
    return std::exchange(g_sink, std::move(sink));
}

void ShowCurrentException()
{
    try {
        // Rethrows the active exception to sort it by type.
        throw;
    } catch (const std::exception& e) {
        if (g_sink)
            g_sink(e);
        else
            qWarning("%s", e.what());
    } catch (...) {
        const std::runtime_error unknown("Unknown error");
        if (g_sink)
            g_sink(unknown);
        else
            qWarning("%s", unknown.what());
    }
}

} // namespace platform
