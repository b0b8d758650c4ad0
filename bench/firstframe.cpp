// SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
// SPDX-License-Identifier: MIT

// Starts a program on the X display and measures from outside, the same way for any program:
//  - start-up: from just before the program is started (fork + exec) to the first pixels it puts
//    into its own top-level window (the first X Damage report on a top-level window whose
//    _NET_WM_PID is the program's process). Qt windows have no background pixmap, so nothing
//    damages them before the program's own first frame;
//  - memory: VmRSS and RssAnon from /proc/PID/status and Pss from /proc/PID/smaps_rollup, read
//    a moment (--settle) after that first frame;
//  - optionally, clicks: for each --click X,Y (client coordinates of that window), the pointer is
//    moved there, then a button press and release are sent through XTEST, and the time until the
//    first damage of the --watch X,Y,W,H area of the window is reported.
// The program is ended with SIGTERM afterwards. One line of key=value pairs goes to standard output:
//     startup_ms=... rss_kb=... anon_kb=... pss_kb=... click_ms=A,B,...
//
//     firstframe [--settle MS] [--timeout MS] [--watch X,Y,W,H] [--click X,Y]... -- PROGRAM [ARGS...]

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "firstframe: %s\n", message.c_str());
    std::exit(2);
}

// A rectangle that includes its left and top edges and leaves out its right and bottom ones. A
// width or height of zero or less therefore covers no pixel.
struct Rect
{
    int x = 0, y = 0, w = 0, h = 0;
    // Strict comparisons, so areas that only touch do not meet: with x = 10 and w = 20 the columns
    // are 10 to 29, and damage starting at ox = 30 fails 30 < 10 + 20.
    bool intersects(int ox, int oy, int ow, int oh) const
    {
        return ox < x + w && x < ox + ow && oy < y + h && y < oy + oh;
    }
};

struct Options
{
    int settleMs = 500;
    int timeoutMs = 20000;
    std::optional<Rect> watch;
    std::vector<std::pair<int, int>> clicks;
    // Pointers into argv, not copies, with a null pointer as the last element once parseOptions
    // returns: the form execvp takes.
    std::vector<char *> command;
};

// Each option before "--" takes exactly one value, the argument after it. What follows "--" goes
// to the program unread, so it may hold options of the same names. Wrong usage ends the process
// through fail, so a caller only ever sees a complete set.
Options parseOptions(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            fail("option " + arg + " needs a value");
        const char *value = argv[++i];
        if (arg == "--settle") {
            options.settleMs = std::atoi(value);
        } else if (arg == "--timeout") {
            options.timeoutMs = std::atoi(value);
        } else if (arg == "--watch") {
            Rect r;
            if (std::sscanf(value, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4)
                fail("--watch wants X,Y,W,H");
            options.watch = r;
        } else if (arg == "--click") {
            int x = 0, y = 0;
            if (std::sscanf(value, "%d,%d", &x, &y) != 2)
                fail("--click wants X,Y");
            options.clicks.emplace_back(x, y);
        } else {
            fail("unknown option " + arg);
        }
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty())
        fail("usage: firstframe [--settle MS] [--timeout MS] [--watch X,Y,W,H] [--click X,Y]... -- PROGRAM [ARGS...]");
    if (!options.clicks.empty() && !options.watch)
        fail("--click needs --watch");
    // Added after the check for an empty command, which would otherwise never find the list empty.
    options.command.push_back(nullptr);
    return options;
}

class Watcher
{
public:
    Watcher()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X display");
        ::fcntl(xcb_get_file_descriptor(m_connection), F_SETFD, FD_CLOEXEC);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        // The server hands each extension its event numbers when it starts, so the damage event is
        // recognised by this base and not by a constant.
        m_damageEvent = damage->first_event;
        // The DAMAGE protocol wants the client to announce its version before it makes other
        // requests. Only the exchange matters here, so the reply is freed unread.
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_connection, &xcb_test_id);
        m_haveTest = test && test->present;

        // The length sent leaves out the terminating zero: sizeof name is 12, the atom's name 11
        // characters. The 0 before it has the server create the atom if no client has yet, so a
        // reply always carries a usable one.
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom)
            fail("cannot intern _NET_WM_PID");
        m_pidAtom = atom->atom;
        free(atom);

        // On the root window this mask reports the creation of its direct children, which is how
        // new top-level windows are noticed.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // A round trip whose answer is of no interest: the server handles requests in order, so
        // once it replies, the event mask above is in force. Without it a program started right
        // afterwards could create its window unreported.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    ~Watcher() { xcb_disconnect(m_connection); }

    bool haveTest() const { return m_haveTest; }

    // Handles events until 'deadline'. Returns the time of the first damage of the program's
    // top-level window that meets 'wanted' (any damage when 'wanted' is unset).
    std::optional<Clock::time_point> waitForDamage(pid_t pid, Clock::time_point deadline,
                                                   const std::optional<Rect> &wanted)
    {
        while (true) {
            // The queue is emptied before the deadline is looked at and before poll. The requests
            // made inside handle wait for replies, and xcb may read events off the socket
            // meanwhile; poll would not wake for those.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                // Taken before handle, whose own round trips to the server would otherwise be
                // added to the measured time.
                const Clock::time_point at = Clock::now();
                const bool hit = handle(event, pid, wanted);
                free(event);
                if (hit)
                    return at;
            }
            if (xcb_connection_has_error(m_connection))
                fail("lost the X connection");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            // Sleeps at most 50 ms at a stretch, so that the end of the program is noticed soon
            // even when no event comes.
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&fd, 1, int(std::min<long long>(left, 50)));
            if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == pid)
                fail("the program ended before its window was shown");
        }
    }

    // Lets the given time pass while still handling events. The empty rectangle meets no damage at
    // coordinates of 0 or more, since ox < 0 + 0 fails, so the wait runs to its deadline, and
    // repaints that arrive meanwhile are not taken for the answer to a later click.
    void drain(pid_t pid, int milliseconds)
    {
        waitForDamage(pid, Clock::now() + std::chrono::milliseconds(milliseconds), Rect{0, 0, 0, 0});
    }

    xcb_window_t programWindow() const { return m_programWindow; }

    // Moves the pointer to (x, y) of the program's window; with 'click', presses and releases the
    // left button there.
    void pointer(int x, int y, bool click)
    {
        // XTEST moves the pointer in root coordinates, so the point is translated at each call,
        // wherever the window is by then. The window must already be known: waitForDamage has to
        // have found it first.
        xcb_translate_coordinates_reply_t *root = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, m_programWindow, m_root, int16_t(x), int16_t(y)),
            nullptr);
        if (!root)
            fail("cannot place the pointer");
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, root->dst_x, root->dst_y, 0);
        free(root);
        if (click) {
            xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        // xcb only queues requests. Without the flush the click could stay in the buffer while the
        // caller's clock runs.
        xcb_flush(m_connection);
    }

private:
    // Returns true only for damage of the program's window that meets 'wanted'. X errors arrive
    // here too, with type 0, and are passed over; one can follow when a window vanishes between
    // its creation and a request about it.
    bool handle(xcb_generic_event_t *event, pid_t pid, const std::optional<Rect> &wanted)
    {
        // The top bit only marks events sent by another client; the rest is the type.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            if (created->parent == m_root && !created->override_redirect)
                track(created->window);
        } else if (type == m_damageEvent + XCB_DAMAGE_NOTIFY) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            if (!isProgramWindow(damage->drawable, pid))
                return false;
            if (!wanted)
                return true;
            return wanted->intersects(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
        }
        return false;
    }

    // Asks for damage reports as soon as a window appears, before it is known whose it is, so that
    // its first frame is not missed. The attributes are null if the window is already gone, and an
    // input-only window has no pixels to damage.
    void track(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool drawable = attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        free(attributes);
        if (!drawable)
            return;
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        // At this level every drawing operation is reported. The other levels hold back reports
        // until the client subtracts the damage already seen, which is done nowhere here.
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        m_damages[window] = damage;
        xcb_flush(m_connection);
    }

    // Decides whose window it is at its first damage rather than at its creation, since a toolkit
    // sets the property only after creating the window. The first match is kept for good, and
    // every other window is refused from then on.
    bool isProgramWindow(xcb_window_t window, pid_t pid)
    {
        if (window == m_programWindow)
            return true;
        if (m_programWindow != XCB_NONE)
            return false;
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The property is one 32-bit number, so any length but 4 means it is absent or of another
        // form. A window opened by a child process of the program carries another number and does
        // not match.
        const bool ours = property && xcb_get_property_value_length(property) == 4
            && *static_cast<uint32_t *>(xcb_get_property_value(property)) == uint32_t(pid);
        free(property);
        if (ours) {
            m_programWindow = window;
        } else if (auto found = m_damages.find(window); found != m_damages.end()) {
            // A window of another client (the window manager's frames): no longer of interest.
            xcb_damage_destroy(m_connection, found->second);
            m_damages.erase(found);
            xcb_flush(m_connection);
        }
        return ours;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_pidAtom = XCB_NONE;
    uint8_t m_damageEvent = 0;
    bool m_haveTest = false;
    xcb_window_t m_programWindow = XCB_NONE;
    // The damage object of each watched window, kept so it can be destroyed once. Reports already
    // on their way after that find no entry, and nothing is destroyed twice.
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
};

long readKilobytes(const std::string &file, const std::string &key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // The name must start the line and be followed by the colon, so "Pss" does not pick up
        // "Pss_Anon:". From "VmRSS:     5120 kB" the stream skips the blanks and reads 5120.
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            long value = -1;
            fields >> value;
            return value;
        }
    }
    // The file could not be opened or has no such line; main prints the -1 as it is.
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    Options options = parseOptions(argc, argv);
    // Built before the fork, so the root window is already watched when the program starts and
    // connecting to the display is not part of the start-up time.
    Watcher watcher;
    if (!options.clicks.empty() && !watcher.haveTest())
        fail("the X server has no XTEST extension");

    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0)
        fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        ::execvp(options.command[0], options.command.data());
        std::fprintf(stderr, "firstframe: cannot start %s: %s\n", options.command[0], std::strerror(errno));
        ::_exit(127);
    }

    int status = 0;
    const std::optional<Clock::time_point> shown =
        watcher.waitForDamage(pid, start + std::chrono::milliseconds(options.timeoutMs), std::nullopt);
    if (!shown) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        fail("no window of the program was painted in time");
    }
    const double startup = millisecondsBetween(start, *shown);

    watcher.drain(pid, options.settleMs);
    const std::string proc = "/proc/" + std::to_string(pid);
    const long rss = readKilobytes(proc + "/status", "VmRSS");
    const long anon = readKilobytes(proc + "/status", "RssAnon");
    const long pss = readKilobytes(proc + "/smaps_rollup", "Pss");

    std::string clickTimes;
    for (const auto &[x, y] : options.clicks) {
        // The pointer goes there first, and 150 ms pass, so that a repaint caused by hovering is
        // over before the click is timed.
        watcher.pointer(x, y, false);
        watcher.drain(pid, 150);
        watcher.pointer(x, y, true);
        const Clock::time_point sent = Clock::now();
        const auto painted = watcher.waitForDamage(pid, sent + std::chrono::seconds(5), options.watch);
        char text[32];
        // A click that repaints nothing in the watched area within 5 s is given as -1.000, which
        // keeps the times in step with the --click options.
        std::snprintf(text, sizeof text, "%.3f", painted ? millisecondsBetween(sent, *painted) : -1.0);
        if (!clickTimes.empty())
            clickTimes += ',';
        clickTimes += text;
        // Takes in the rest of this click's repaints, so they do not count as the answer to the
        // next one.
        watcher.drain(pid, 150);
    }

    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);

    std::printf("startup_ms=%.3f rss_kb=%ld anon_kb=%ld pss_kb=%ld", startup, rss, anon, pss);
    if (!clickTimes.empty())
        std::printf(" click_ms=%s", clickTimes.c_str());
    std::printf("\n");
    return 0;
}
