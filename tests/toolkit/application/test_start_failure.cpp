// SPDX-License-Identifier: GPL-3.0-or-later
// A form whose picture cannot be read ends the start plainly: exit code 1 and one line naming the picture,
// instead of an uncaught exception that aborts with a core dump.
#include "toolkit/application/application.h"
#include "toolkit/application/form.h"
#include "toolkit/controls/image.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <cstring>

namespace {

QString pictureToLoad;

class FormWithPicture : public toolkit::TForm {
public:
    FormWithPicture() { new toolkit::TImage(Client(), {.Bounds = {0, 0, 16, 16}, .Picture = pictureToLoad}); }
};

// In the child process: the start of a program whose form shows `picture`.
int StartWithPicture(const char* picture)
{
    pictureToLoad = QString::fromUtf8(picture);
    toolkit::Application.Initialize();
    FormWithPicture* form = nullptr;
    toolkit::Application.CreateForm(form);
    toolkit::Application.Run();
    return 0;
}

}  // namespace

class StartFailureTest : public QObject {
    Q_OBJECT

private slots:
    void unreadablePictureEndsTheStartWithItsName_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("missing") << QStringLiteral(":/no/such/picture.gif");
        QTest::newRow("corrupt GIF") << QStringLiteral(":/data/broken.gif");
        // Its header reads, so that its fault shows only where its pixels are decoded, off the start's thread.
        QTest::newRow("JPEG that ends early") << QStringLiteral(":/data/ends_early.jpg");
    }

    void unreadablePictureEndsTheStartWithItsName()
    {
        QFETCH(QString, picture);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-with"), picture});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        const QString said = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(said.contains(picture), qPrintable(said));
    }

    void readablePictureStarts()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-with"), ":/data/ball.gif"});
        QVERIFY(child.waitForStarted());
        // The window is up once the child runs its loop; ending it by signal goes through the orderly end.
        QTest::qWait(1500);
        QCOMPARE(child.state(), QProcess::Running);
        child.terminate();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--start-with") == 0)
        return StartWithPicture(argv[2]);
    QApplication application(argc, argv);
    StartFailureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_start_failure.moc"
