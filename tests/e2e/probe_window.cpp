// SPDX-License-Identifier: GPL-3.0-or-later
// A small Qt window on which the end-to-end helpers are tried out before they drive the lab program: a text
// field that prints its text and ends the program with 0 on Return, a button that ends it with 3, and with
// --above the stay-on-top hint the lab window uses.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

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

    window.show();
    field.setFocus();
    return app.exec();
}
