/*
 * Carries SIGTERM and SIGHUP from a signal handler to the event loop through a connected socket
 * pair. The pair and the replaced handlers sit in file-scope state because a handler cannot reach
 * the object. A descriptor in g_pair marks that an instance owns them. The constructor watches the
 * pair before it installs the handler, and the destructor restores the earlier handlers before it
 * closes the pair.
 */
#include "StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sd {

namespace {

constexpr std::array<int, 2> Handled{SIGTERM, SIGHUP};

// The pipe to itself: the handler writes into [0], the notifier reads [1].
int g_pair[2] = {-1, -1};
struct sigaction g_previous[Handled.size()];

void onSignal(int signalNumber)
{
    // errno is kept because write may change it under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe; a full pipe drops the byte, and the ones already
    // in it ask for the stop just the same.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &number, 1);
    errno = saved;
}

// Non-blocking, so the handler never waits on a full socket and readSignals stops once the socket
// is empty. Close-on-exec keeps the pair out of programs the station starts.
bool setFlags(int fd)
{
    return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0
           && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (g_pair[0] >= 0) {
        m_error = QStringLiteral("The stop signals are already taken by another handler.");
        return;
    }
    // On failure, any end that opened is closed and reset to -1, so a later instance may try
    // again.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pair) != 0 || !setFlags(g_pair[0]) || !setFlags(g_pair[1])) {
        m_error = QStringLiteral("The stop signals cannot be caught: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        for (int &fd : g_pair) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        return;
    }
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes the system calls that the signal interrupts, instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &action, &g_previous[i]);
    m_installed = true;
}

StopSignals::~StopSignals()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < Handled.size(); ++i)
        ::sigaction(Handled[i], &g_previous[i], nullptr);
    delete m_notifier;
    for (int &fd : g_pair) {
        ::close(fd);
        fd = -1;
    }
}

void StopSignals::readSignals()
{
    unsigned char number = 0;
    // One byte per signal, so two signals read together emit stopRequested twice.
    while (::read(g_pair[1], &number, 1) == 1)
        emit stopRequested(number);
}

} // namespace sd
