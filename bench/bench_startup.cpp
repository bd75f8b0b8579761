// Start-up of the real program against the floor of the toolkit (startup_floor), measured from
// outside as a user meets it: in an X session of its own (tests/support/xsession: Xvfb, openbox
// and a session bus), from starting the process until its main
// window is mapped, and the memory it then holds once it has gone idle. The two programs run in
// turn, each from a fresh copy in a folder of its own, so that every start finds no settings
// file. Prints the medians and their ratios.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Runs = 15;
// How long a start may take to map its window, and then to go idle, on a loaded machine.
constexpr int MappedSeconds = 20;
constexpr int IdleSeconds = 10;

struct Start
{
    double mappedMs = 0;
    double rssKb = 0;
    double hwmKb = 0;
};

pid_t spawn(const std::vector<std::string> &command)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long pidOf(Display *display, Window window)
{
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && format == 32)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

bool waitForEvent(Display *display, Clock::time_point deadline)
{
    while (XPending(display) == 0) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const int fd = ConnectionNumber(display);
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(fd, &fds);
        timeval timeout{0, 20'000};
        select(fd + 1, &fds, nullptr, nullptr, &timeout);
    }
    return true;
}

// Waits until a top-level window of pid is mapped; false when none is within the deadline.
bool waitForMappedWindow(Display *display, pid_t pid, Clock::time_point deadline)
{
    std::vector<Window> watched;
    while (waitForEvent(display, deadline)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            const Window window = event.xcreatewindow.window;
            XSelectInput(display, window, StructureNotifyMask);
            watched.push_back(window);
            // It may have been mapped before the selection took effect.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, window, &attributes) &&
                attributes.map_state != IsUnmapped && pidOf(display, window) == pid)
                return true;
        } else if (event.type == MapNotify &&
                   std::find(watched.begin(), watched.end(), event.xmap.window) != watched.end() &&
                   pidOf(display, event.xmap.window) == pid) {
            return true;
        }
    }
    return false;
}

// The process's CPU time in clock ticks, from /proc.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = content.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(content.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

double statusKb(pid_t pid, const std::string &key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::atof(line.c_str() + key.size() + 1);
    return 0;
}

// Waits until pid has used no processor time for 200 ms: it has done what its start does. False,
// having said why, when it ends or keeps busy until the deadline.
bool waitForIdle(pid_t pid, const fs::path &binary, Clock::time_point deadline)
{
    long ticks = cpuTicks(pid);
    for (int quiet = 0; quiet < 4;) {
        if (ticks < 0) {
            std::printf("bench_startup: %s ended after its window was mapped\n", binary.c_str());
            return false;
        }
        if (Clock::now() >= deadline) {
            std::printf("bench_startup: %s did not go idle within %d s of its window\n",
                        binary.c_str(), IdleSeconds);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = cpuTicks(pid);
        quiet = now == ticks ? quiet + 1 : 0;
        ticks = now;
    }
    return true;
}

// One start of binary from a fresh copy; nothing, having said why, when it could not be measured.
std::optional<Start> measure(Display *display, const fs::path &binary)
{
    std::error_code error;
    const fs::path folder =
        fs::temp_directory_path() / ("vihkura-startup-" + std::to_string(getpid()) + "-" +
                                     std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(folder, error);
    const fs::path copy = folder / binary.filename();
    fs::copy_file(binary, copy, error);
    if (error) {
        std::printf("bench_startup: %s could not be copied to %s: %s\n", binary.c_str(),
                    folder.c_str(), error.message().c_str());
        fs::remove_all(folder, error);
        return std::nullopt;
    }

    XSync(display, True);
    const auto started = Clock::now();
    const pid_t pid = spawn({copy.string()});
    const bool mapped =
        waitForMappedWindow(display, pid, started + std::chrono::seconds(MappedSeconds));
    const auto shown = Clock::now();
    if (!mapped)
        std::printf("bench_startup: %s mapped no window within %d s\n", binary.c_str(),
                    MappedSeconds);
    const bool idle = mapped && waitForIdle(pid, binary, shown + std::chrono::seconds(IdleSeconds));
    const Start start{std::chrono::duration<double, std::milli>(shown - started).count(),
                      statusKb(pid, "VmRSS"), statusKb(pid, "VmHWM")};
    stop(pid);
    fs::remove_all(folder, error);
    if (!idle)
        return std::nullopt;
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Measured in an X session of its own, which runs this program again with --in-session. Its
    // session bus is there as on a desktop; without one Qt's D-Bus client would hunt for
    // dbus-launch at every start, which no user pays for.
    if (argc < 2 || std::strcmp(argv[1], "--in-session") != 0) {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        execl(XSESSION, XSESSION, "--", self.c_str(), "--in-session", static_cast<char *>(nullptr));
        std::printf("bench_startup: %s could not be run: %s\n", XSESSION, std::strerror(errno));
        return 1;
    }
    const fs::path program = VIHKURA_BINARY;
    const fs::path floor = FLOOR_BINARY;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::puts("bench_startup: cannot connect to the session's X server");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<double> time[2], rss[2], hwm[2];
    int failed = 0;
    // A warm-up start of each, so that both meet a warm file cache.
    measure(display, floor);
    measure(display, program);
    for (int run = 0; run < Runs; ++run) {
        // The order changes every round, so neither always runs first.
        for (int turn = 0; turn < 2; ++turn) {
            const int which = (run + turn) % 2;
            const auto start = measure(display, which == 0 ? floor : program);
            if (!start) {
                ++failed;
                continue;
            }
            time[which].push_back(start->mappedMs);
            rss[which].push_back(start->rssKb / 1024);
            hwm[which].push_back(start->hwmKb / 1024);
        }
    }
    XCloseDisplay(display);
    if (time[0].empty() || time[1].empty()) {
        std::printf("bench_startup: no window was mapped (%d failed starts)\n", failed);
        return 1;
    }
    std::printf("start-up, medians of %d starts each under Xvfb and openbox (%d failed)\n", Runs,
                failed);
    const struct
    {
        const char *what;
        std::vector<double> *values;
        const char *unit;
        double goal;
    } rows[] = {{"time to window mapped", time, "ms", 1.15},
                {"memory VmRSS when idle", rss, "MB", 1.2},
                {"memory VmHWM when idle", hwm, "MB", 1.2}};
    for (const auto &row : rows) {
        const double floorValue = median(row.values[0]);
        const double programValue = median(row.values[1]);
        std::printf("%-24s vihkura %7.1f %s, bare Qt %7.1f %s, ratio %.2fx (goal %.2fx)\n",
                    row.what, programValue, row.unit, floorValue, row.unit,
                    programValue / floorValue, row.goal);
    }
    return 0;
}
