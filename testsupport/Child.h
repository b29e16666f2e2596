#ifndef NORVANE_TESTSUPPORT_CHILD_H
#define NORVANE_TESTSUPPORT_CHILD_H

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace norvane {
namespace testsupport {

// How long a test waits for a child before it gives up on it; only a
// hanging child ever comes near it.
const int PATIENCE_MS = 120000;

// A child process of the test. Its body returns what went wrong, "" when
// nothing did; the child passes that to the test through a pipe and ends.
// Child and test can also wait for each other: the child notes, the test lets
// it go on. A child dies with the test process.
class Child {
public:
    // The child's side of the two waits.
    struct Link {
        int toTest;
        int fromTest;
        void note() const { (void)!write(toTest, "n", 1); }
        void awaitGo() const
        {
            char go;
            (void)!read(fromTest, &go, 1);
        }
        // Whether the test let the child go on, without waiting for it.
        bool goGiven() const
        {
            pollfd waiting = {fromTest, POLLIN, 0};
            return poll(&waiting, 1, 0) == 1;
        }
    };

    explicit Child(const std::function<std::string(const Link&)>& body) : pid__(-1), report__{-1, -1}
    {
        int notes[2];
        int goes[2];
        if (pipe(report__) != 0 || pipe(notes) != 0 || pipe(goes) != 0) {
            return;
        }
        pid__ = fork();
        if (pid__ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(report__[0]);
            std::string report = body(Link{notes[1], goes[0]});
            (void)!write(report__[1], report.data(), report.size());
            _exit(0);
        }
        close(report__[1]);
        close(notes[1]);
        close(goes[0]);
        notes__ = notes[0];
        go__ = goes[1];
    }

    ~Child()
    {
        if (pid__ > 0) {
            kill(pid__, SIGKILL);
            waitpid(pid__, nullptr, 0);
        }
        for (int end : {report__[0], notes__, go__}) {
            if (end >= 0) {
                close(end);
            }
        }
    }

    bool started() const { return pid__ > 0; }
    pid_t pid() const { return pid__; }

    // True once the child has noted; false when it ended or hung instead.
    bool awaitNote()
    {
        char note;
        return readable__(notes__) && read(notes__, &note, 1) == 1;
    }

    void go() { (void)!write(go__, "g", 1); }

    // Asks the child to end as the supervisor asks a manager.
    void stop() { kill(pid__, SIGTERM); }

    // What the child reported when it ended.
    std::string report()
    {
        std::string text;
        char buffer[4096];
        for (;;) {
            if (!readable__(report__[0])) {
                return text + " [no end of the report within the test's patience]";
            }
            ssize_t length = read(report__[0], buffer, sizeof(buffer));
            if (length <= 0) {
                break;
            }
            text.append(buffer, static_cast<size_t>(length));
        }
        int status = 0;
        waitpid(pid__, &status, 0);
        pid__ = -1;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            text += " [the child did not end normally]";
        }
        return text;
    }

private:
    static bool readable__(int end)
    {
        pollfd waiting = {end, POLLIN, 0};
        return poll(&waiting, 1, PATIENCE_MS) == 1;
    }

    pid_t pid__;
    int report__[2];
    int notes__ = -1;
    int go__ = -1;
};

} // namespace testsupport
} // namespace norvane

#endif
