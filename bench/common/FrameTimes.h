/*
 * Keeps one interaction's frame times in milliseconds and reports them as a nearest-rank median,
 * 95th percentile and worst, formatted as one string of fields.
 */
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The frame times of one interaction, in milliseconds, summed up as median, 95th percentile
// and worst.
class FrameTimes {
public:
    void add(double ms) { m_ms.push_back(ms); }
    bool empty() const { return m_ms.empty(); }

    double median() const { return at(0.5); }
    double p95() const { return at(0.95); }
    double worst() const { return m_ms.empty() ? 0 : *std::max_element(m_ms.begin(), m_ms.end()); }

    // "<name>_median=… <name>_p95=… <name>_worst=… <name>_frames=…"
    std::string fields(const std::string &name) const
    {
        char line[256];
        std::snprintf(line, sizeof line, "%s_median=%.2f %s_p95=%.2f %s_worst=%.2f %s_frames=%zu",
                      name.c_str(), median(), name.c_str(), p95(), name.c_str(), worst(),
                      name.c_str(), m_ms.size());
        return line;
    }

private:
    // The nearest-rank quantile.
    double at(double quantile) const
    {
        if (m_ms.empty())
            return 0;
        // Sorts a copy, so the stored order stays as added and each quantile call pays a fresh
        // sort.
        std::vector<double> sorted = m_ms;
        std::sort(sorted.begin(), sorted.end());
        // Rounds quantile × (n − 1) to the nearest index: with 10 frames the p95 gives 9.05, so
        // index 9 (the worst), and the median gives 5, the upper of the middle pair.
        const auto rank = std::size_t(quantile * double(sorted.size() - 1) + 0.5);
        return sorted[std::min(rank, sorted.size() - 1)];
    }

    std::vector<double> m_ms;
};
