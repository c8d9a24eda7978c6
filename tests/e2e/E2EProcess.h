#pragma once

// Child processes for the end-to-end tests, with their output collected
// without blocking. Every wait is bounded.

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace E2E {

// A tool (plexato-cli, plexato-sim) as a child process, started with
// posix_spawn: a plain fork of this multi-threaded test would trip the thread sanitizer for every
// thread the later tests start.
class TProcess
{
public:
    // `outFile`: standard output goes there instead of to StdOut.
    TProcess(const std::string& program, const QStringList& args, const char* outFile = nullptr)
    {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (outFile)
            posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> texts{program};
        for (const QString& a : args)
            texts.push_back(a.toStdString());
        std::vector<char*> argv;
        for (std::string& t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        Out = out[0];
        Err = err[0];
        ::fcntl(Out, F_SETFL, O_NONBLOCK);
        ::fcntl(Err, F_SETFL, O_NONBLOCK);
    }
    ~TProcess()
    {
        if (Pid > 0 && Status < 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        for (int fd : {Out, Err})
            if (fd >= 0)
                ::close(fd);
    }
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;

    bool Started() const { return Pid > 0; }
    // From now on standard output is left unread, as by a reader that hangs.
    void StallOut() { ReadsOut = false; }
    // Closes the reading end of standard output, as a reader that quits.
    void CloseOut()
    {
        ::close(Out);
        Out = -1;
    }
    void Signal(int sig) const { ::kill(Pid, sig); }
    // Collects output for at most `ms` milliseconds or until `until` appears.
    QByteArray& ReadOut(int ms, const QByteArray& until = {})
    {
        for (int i = 0; i < ms && (until.isEmpty() || !StdOut.contains(until)); ++i) {
            Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Drain();
        return StdOut;
    }
    // Waits at most `ms` for the exit; answers the exit status or -1.
    int Wait(int ms)
    {
        for (int i = 0; i < ms && Status < 0; ++i) {
            Drain();
            int raw = 0;
            if (::waitpid(Pid, &raw, WNOHANG) == Pid)
                Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        Drain();
        return Status;
    }
    QByteArray StdOut, StdErr;

private:
    void Drain()
    {
        char buf[4096];
        for (ssize_t n; ReadsOut && Out >= 0 && (n = ::read(Out, buf, sizeof buf)) > 0;)
            StdOut.append(buf, qsizetype(n));
        for (ssize_t n; (n = ::read(Err, buf, sizeof buf)) > 0;)
            StdErr.append(buf, qsizetype(n));
    }
    pid_t Pid = -1;
    int Out = -1, Err = -1;
    int Status = -1;
    bool ReadsOut = true;
};

} // namespace E2E
