// SPDX-License-Identifier: GPL-3.0-or-later
// A small Qt window on which the end-to-end helpers are tried out before they drive the lab program: a text
// field that prints its text and ends the program with 0 on Return, a button that ends it with 3, and with
// --above the stay-on-top hint the lab window uses. With --reraise it raises itself ten times a second, as an
// on-screen keyboard that keeps itself over every other window does; with --dock it tells the window manager it
// is a dock (_NET_WM_WINDOW_TYPE_DOCK), as some such keyboards do.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const bool above = app.arguments().contains("--above");

    QWidget window(nullptr, above ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
    window.setWindowTitle("lab-e2e-probe");
    window.setFixedSize(300, 100);  // [px]

    QLineEdit field(&window);
    field.setGeometry(10, 10, 200, 30);
    QObject::connect(&field, &QLineEdit::returnPressed, [&field] {
        std::printf("%s\n", field.text().toUtf8().constData());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });

    QPushButton quit("quit", &window);
    quit.setGeometry(10, 50, 100, 30);
    QObject::connect(&quit, &QPushButton::clicked, [] { QCoreApplication::exit(3); });

    QTimer reraise;
    reraise.setInterval(100);  // [ms]
    QObject::connect(&reraise, &QTimer::timeout, &window, &QWidget::raise);
    if (app.arguments().contains("--reraise"))
        reraise.start();

    if (app.arguments().contains("--dock")) {
        if (auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t* connection = x11->connection();
            const auto atom = [connection](std::string_view name) {
                xcb_intern_atom_reply_t* reply =
                    xcb_intern_atom_reply(connection,
                                          xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()),
                                                          name.data()),
                                          nullptr);
                const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
                std::free(reply);
                return value;
            };
            const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                                atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        }
    }

    window.show();
    field.setFocus();
    return app.exec();
}
