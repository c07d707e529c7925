#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace zt
{

/// The CPU time of "ffmpeg ARGUMENTS -f null -" by its own account, which leaves out its start-up; 0 when it did not
/// run.
inline double FfmpegSeconds(const std::string& arguments)
{
    const std::string command = "ffmpeg -nostdin -nostats -benchmark " + arguments + " -f null - 2>&1";
    const std::unique_ptr<FILE, int (*)(FILE*)> report(popen(command.c_str(), "r"), pclose);
    double user = 0;
    double system = 0;
    for (char line[256]; report && std::fgets(line, sizeof line, report.get());)
        std::sscanf(line, "bench: utime=%lfs stime=%lfs", &user, &system);
    return user + system;
}

} // namespace zt
