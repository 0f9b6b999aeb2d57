#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "FrameClockApplication.h"
#include "FrameTimes.h"

// The result line of a frame-timing driver ("name_median=… stall_phase=… value=…"), built up as
// it measures, and the way it gives up: naming what it had measured by then.
class FrameReport {
public:
    explicit FrameReport(const char *driver)
        : m_driver(driver)
    {
    }

    void note(const std::string &name, const FrameTimes &times)
    {
        m_fields += ' ' + times.fields(name);
    }

    void noteValue(const std::string &name, double value)
    {
        char text[96];
        std::snprintf(text, sizeof text, " %s=%.2f", name.c_str(), value);
        m_fields += text;
    }

    // The longest pass of the event loop since the last call, and the event behind it.
    void noteStall(const std::string &phase)
    {
        FrameClockApplication *app = FrameClockApplication::instance();
        char text[64];
        std::snprintf(text, sizeof text, " stall_%s=%.2f", phase.c_str(), app->longestPassMs());
        m_fields += text + (" stall_" + phase + "_by=") + app->longestEvent().toStdString();
        app->resetLongestPass();
    }

    [[noreturn]] void fail(const char *what) const
    {
        std::fprintf(stderr, "%s: %s (after:%s)\n", m_driver, what, m_fields.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }

    // One frame: `input` runs, then the loop until `painted` (any widget when null) has painted.
    double frame(const QObject *painted, const std::function<void()> &input) const
    {
        const double ms = FrameClockApplication::instance()->timeFrame(painted, input);
        if (ms < 0)
            fail("an input brought no repaint");
        return ms;
    }

    // Fields formatted by the driver itself, each with its leading space.
    void append(const std::string &text) { m_fields += text; }

    // Every field so far, each with its leading space.
    const std::string &fields() const { return m_fields; }

private:
    const char *m_driver;
    std::string m_fields;
};
