#ifndef NORVANE_BENCH_STARTUP_OUTPUTTIMELINE_H
#define NORVANE_BENCH_STARTUP_OUTPUTTIMELINE_H

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace norvane {
namespace bench {

// RuvoBrain's output line by line, each line stamped with the seconds from
// the start to the look that first saw it: RuvoBrain flushes every line, so
// a look every millisecond gives when each manager reached each step.
class OutputTimeline {
public:
    using Clock = std::chrono::steady_clock;

    OutputTimeline(const std::string& path, Clock::time_point start) : path__(path), start__(start), read__(0) {}

    // Takes the lines written since the last look.
    void look()
    {
        std::ifstream file(path__, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(read__));
        const std::string fresh((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        read__ += fresh.size();
        partial__ += fresh;
        const double now = std::chrono::duration<double>(Clock::now() - start__).count();
        for (size_t end = partial__.find('\n'); end != std::string::npos; end = partial__.find('\n')) {
            lines__.push_back(line_t{now, partial__.substr(0, end)});
            partial__.erase(0, end + 1);
        }
    }

    // The stamp of the first line that holds `text`; -1 when none came yet.
    double seen(const std::string& text) const
    {
        for (const line_t& line : lines__) {
            if (line.text.find(text) != std::string::npos) {
                return line.at;
            }
        }
        return -1.0;
    }

    // The number written right after `text` in the first line that holds
    // it; -1 when no line holds it.
    long numberAfter(const std::string& text) const
    {
        for (const line_t& line : lines__) {
            const size_t at = line.text.find(text);
            if (at != std::string::npos) {
                return std::atol(line.text.c_str() + at + text.size());
            }
        }
        return -1;
    }

private:
    struct line_t {
        double at;
        std::string text;
    };

    std::string path__;
    Clock::time_point start__;
    size_t read__;
    std::string partial__;
    std::vector<line_t> lines__;
};

} // namespace bench
} // namespace norvane

#endif
