// A session manager of the tests' own: just enough of the X session management protocol for the
// one program a test starts, as a desktop's session manager treats it. It listens on a local
// socket only and prints the address for SESSION_MANAGER as its first line. It registers the
// program that connects and asks it at once to save its state (the checkpoint every new client
// gets); a line "shutdown" on its standard input asks it to save itself for the end of the
// session, allowing it to interact, and then tells it to die. It prints "registered", "saved"
// for each save the program finishes, and "closed" when the program has gone, and then ends; it
// also ends when its standard input does.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

SmsConn client = nullptr;
bool shuttingDown = false;
bool clientGone = false;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Status registerClient(SmsConn connection, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(connection);
    if (id == nullptr)
        return 0;
    SmsRegisterClientReply(connection, id);
    std::free(id);
    client = connection;
    say("registered");
    SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void interactRequest(SmsConn connection, SmPointer, int)
{
    SmsInteract(connection);
}

void interactDone(SmsConn, SmPointer, Bool) {}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

void saveYourselfPhase2Request(SmsConn connection, SmPointer)
{
    SmsSaveYourselfPhase2(connection);
}

void saveYourselfDone(SmsConn connection, SmPointer, Bool success)
{
    say(success ? "saved" : "save failed");
    if (shuttingDown)
        SmsDie(connection);
    else
        SmsSaveComplete(connection);
}

// The program said goodbye; the loop ends, and with it this process and its connections.
void closeConnection(SmsConn connection, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(connection);
    client = nullptr;
    clientGone = true;
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn connection, SmPointer)
{
    SmsReturnProperties(connection, 0, nullptr);
}

Status newClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    *callbacks = {};
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    return 1;
}

// Only the local socket is listened to, and on it any program of this user may connect: the
// socket's folder admits no one else's.
Bool allowLocal(char *hostName)
{
    return hostName != nullptr && std::strncmp(hostName, "local/", 6) == 0;
}

int fail(const char *what, const char *why)
{
    std::fprintf(stderr, "sessionmanager: %s: %s\n", what, why);
    return 1;
}

} // namespace

int main()
{
    char error[256] = {};
    if (!SmsInitialize("vihkura-tests", "1.0", newClient, nullptr, allowLocal, sizeof error, error))
        return fail("SmsInitialize", error);
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error))
        return fail("IceListenForConnections", error);

    IceListenObj local = nullptr;
    for (int i = 0; i < count; ++i) {
        char *address = IceGetListenConnectionString(listeners[i]);
        if (local == nullptr && std::strncmp(address, "local/", 6) == 0)
            local = listeners[i];
        std::free(address);
    }
    if (local == nullptr)
        return fail("IceListenForConnections", "no local socket");
    IceSetHostBasedAuthProc(local, allowLocal);
    char *address = IceGetListenConnectionString(local);
    say(address);
    std::free(address);

    std::vector<IceConn> connections;
    std::string input;
    while (!clientGone) {
        std::vector<pollfd> watched{{STDIN_FILENO, POLLIN, 0},
                                    {IceGetListenConnectionNumber(local), POLLIN, 0}};
        for (IceConn connection : connections)
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            return fail("poll", std::strerror(errno));

        if (watched[0].revents != 0) {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0)
                return 0;
            input.append(buffer, size_t(got));
            for (size_t end; (end = input.find('\n')) != std::string::npos;
                 input.erase(0, end + 1)) {
                if (input.compare(0, end, "shutdown") == 0 && client != nullptr) {
                    shuttingDown = true;
                    SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
                }
            }
        }
        if (watched[1].revents != 0) {
            IceAcceptStatus status;
            IceConn connection = IceAcceptConnection(local, &status);
            if (connection != nullptr) {
                IceConnectStatus state;
                while ((state = IceConnectionStatus(connection)) == IceConnectPending) {
                    if (IceProcessMessages(connection, nullptr, nullptr) ==
                        IceProcessMessagesIOError)
                        break;
                }
                if (IceConnectionStatus(connection) == IceConnectAccepted)
                    connections.push_back(connection);
                else
                    IceCloseConnection(connection);
            }
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0)
                continue;
            IceConn connection = connections[i - 2];
            if (IceProcessMessages(connection, nullptr, nullptr) == IceProcessMessagesIOError) {
                if (client != nullptr && SmsGetIceConnection(client) == connection) {
                    SmsCleanUp(client);
                    client = nullptr;
                    clientGone = true;
                }
                IceSetShutdownNegotiation(connection, False);
                IceCloseConnection(connection);
                connections[i - 2] = nullptr;
            }
        }
        std::erase(connections, nullptr);
    }
    say("closed");
    return 0;
}
