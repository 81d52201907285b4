/*
 * Starts a program as a child process with posix_spawn, waits for it and reports its wall time and
 * peak resident memory. runLoginToRack first points the real program at a data home through
 * XDG_DATA_HOME.
 */
#include "Program.h"

#include <QElapsedTimer>
#include <QFile>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <vector>

extern char **environ;

namespace bench {

Run runProgram(const QStringList &arguments)
{
    // `storage` owns the encoded bytes, so the pointers in `argv` stay valid through the spawn.
    QList<QByteArray> storage;
    std::vector<char *> argv;
    for (const QString &a : arguments)
        storage.append(QFile::encodeName(a));
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    // argv[0] is used as a path with no PATH search. Passing `environ` lets variables set with
    // qputenv reach the child.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return {-1, -1};
    int status = 0;
    struct rusage usage = {};
    // wait4 also fills in the child's resource usage; ru_maxrss is in kilobytes on Linux.
    wait4(pid, &status, 0, &usage);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // A signal or a nonzero exit counts as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, -1};
    return {ms, usage.ru_maxrss};
}

// The hidden option --bench-login touches Login, types the password on the
// on-screen keyboard and touches Enter.
QStringList loginToRackCommand(const QString &program)
{
    return {program, QStringLiteral("--demo"), QStringLiteral("--bench-login"), QStringLiteral("bench1")};
}

Run runLoginToRack(const QString &program, const QString &dataHome)
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    return runProgram(loginToRackCommand(program));
}

} // namespace bench
