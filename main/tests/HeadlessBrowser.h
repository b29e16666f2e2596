#ifndef NORVANE_MAIN_TESTS_HEADLESSBROWSER_H
#define NORVANE_MAIN_TESTS_HEADLESSBROWSER_H

#include <fcntl.h>
#include <json/json.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>

namespace norvane {
namespace maintest {

// Headless chromium driven over its debugging pipe: it opens a page and
// tells what an expression gives in it, while the page keeps running.
class HeadlessBrowser {
public:
    static constexpr const char* PROGRAM = "/usr/bin/chromium";

    // Starts chromium with a fresh profile in `profile`; running() tells
    // whether it came up.
    explicit HeadlessBrowser(const std::string& profile) : pid__(-1), toBrowser__(-1), fromBrowser__(-1), nextId__(1)
    {
        int commands[2];
        int replies[2];
        if (pipe(commands) != 0 || pipe(replies) != 0) {
            return;
        }
        pid__ = fork();
        if (pid__ == 0) {
            // The browser reads commands on descriptor 3 and answers on 4.
            dup2(commands[0], 3);
            dup2(replies[1], 4);
            int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string userData = "--user-data-dir=" + profile;
            execl(PROGRAM, PROGRAM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--remote-debugging-pipe", userData.c_str(), "about:blank", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(commands[0]);
        close(replies[1]);
        toBrowser__ = commands[1];
        fromBrowser__ = replies[0];
    }

    ~HeadlessBrowser()
    {
        if (toBrowser__ >= 0) {
            close(toBrowser__);
        }
        if (fromBrowser__ >= 0) {
            close(fromBrowser__);
        }
        if (pid__ > 0) {
            kill(pid__, SIGKILL);
            waitpid(pid__, nullptr, 0);
        }
    }

    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Opens the page in a new tab; false when the browser does not answer.
    bool open(const std::string& url)
    {
        Json::Value params;
        params["url"] = url;
        Json::Value created = call__("Target.createTarget", params, "");
        if (!created.isMember("targetId")) {
            return false;
        }
        Json::Value attach;
        attach["targetId"] = created["targetId"];
        attach["flatten"] = true;
        session__ = call__("Target.attachToTarget", attach, "")["sessionId"].asString();
        return !session__.empty();
    }

    // The value of a JavaScript expression in the open page, as text.
    std::string evaluate(const std::string& expression)
    {
        Json::Value params;
        params["expression"] = expression;
        params["returnByValue"] = true;
        Json::Value result = call__("Runtime.evaluate", params, session__);
        return result["result"]["value"].asString();
    }

private:
    // Sends one command and waits up to 10 s for its answer, passing over
    // the events that come in between.
    Json::Value call__(const std::string& method, const Json::Value& params, const std::string& session)
    {
        if (toBrowser__ < 0) {
            return Json::Value();
        }
        Json::Value command;
        const int id = nextId__++;
        command["id"] = id;
        command["method"] = method;
        command["params"] = params;
        if (!session.empty()) {
            command["sessionId"] = session;
        }
        std::string text = Json::writeString(Json::StreamWriterBuilder(), command);
        text.push_back('\0');
        if (write(toBrowser__, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return Json::Value();
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            size_t zero = received__.find('\0');
            if (zero == std::string::npos) {
                struct pollfd waiting = {fromBrowser__, POLLIN, 0};
                char chunk[65536];
                ssize_t got = poll(&waiting, 1, 100) > 0 ? read(fromBrowser__, chunk, sizeof(chunk)) : 0;
                if (got < 0 || (got == 0 && (waiting.revents & POLLHUP) != 0)) {
                    return Json::Value();
                }
                received__.append(chunk, static_cast<size_t>(got));
                continue;
            }
            std::string message = received__.substr(0, zero);
            received__.erase(0, zero + 1);
            Json::Value parsed;
            std::string errors;
            std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
            if (reader->parse(message.data(), message.data() + message.size(), &parsed, &errors) &&
                parsed["id"] == id) {
                return parsed["result"];
            }
        }
        return Json::Value();
    }

    pid_t pid__;
    int toBrowser__;
    int fromBrowser__;
    int nextId__;
    std::string session__;
    std::string received__;
};

} // namespace maintest
} // namespace norvane

#endif
