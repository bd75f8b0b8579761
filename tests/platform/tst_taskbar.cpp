// A window kept off the taskbar says so in its _NET_WM_STATE on a real X server, also after Qt
// has mapped it. Runs in tests/support/xsession; without an X server it skips.

#include "platform/taskbar.h"

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Shows two windows and reads their _NET_WM_STATE back over Qt's own xcb connection, the plain
// window serving as the control for the one given to KeepOffTaskbar. The helpers turn a name into
// an atom and a window into its list of states; both wait for the server's reply and free it. A
// request without a reply ends as XCB_ATOM_NONE or an empty list.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

QList<xcb_atom_t> windowStates(xcb_connection_t *connection, const QWidget &window)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, xcb_window_t(window.winId()),
                         atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    QList<xcb_atom_t> states;
    // A window without the property gets a reply of format 0, which leaves the list empty.
    if (reply && reply->format == 32) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 12 bytes are three states. The list
        // copies them before the reply is freed.
        states = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

} // namespace

class TaskbarTest : public QObject
{
    Q_OBJECT

private slots:
    void shownWindowStaysOffTheTaskbar()
    {
        // Null when Qt runs on a platform other than X11, which leads to the skip below.
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            QSKIP("no X server: the taskbar state is an X11 window property");
        const xcb_atom_t skip = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");

        QWidget plain;
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QVERIFY(!windowStates(connection, plain).contains(skip));

        QWidget kept;
        // Staying on top makes Qt write a state of its own into the same property, so the test can
        // see that neither entry displaces the other.
        kept.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
        KeepOffTaskbar(kept);
        kept.show();
        QVERIFY(QTest::qWaitForWindowExposed(&kept));
        const QList<xcb_atom_t> states = windowStates(connection, kept);
        QVERIFY(states.contains(skip));
        // Qt's own state is still there beside ours.
        QVERIFY(states.contains(atom(connection, "_NET_WM_STATE_ABOVE")));
    }
};

QTEST_MAIN(TaskbarTest)
#include "tst_taskbar.moc"
