// SPDX-License-Identifier: GPL-3.0-or-later
// The faces every text of the window is drawn in, its message boxes and the entry's menu included (they take the
// application's font), and what Qt's font database is given to list at the start. Each case starts the lab in a
// child process, as the program starts (no application object before Initialize), under a fontconfig setting of
// its own: the machine's, with its many faces, or one whose only faces are DejaVu. The face of each font is
// told by the checksum in its 'head' table, which differs between DejaVu, Liberation 1 and Liberation 2.
//
// Built twice: with the faces compiled in (as LAB_BUNDLE_FONTS builds the program) they must draw whatever
// fontconfig has; without them, the Liberation files the machine's fontconfig resolves, and where it has none the
// machine's faces as before.
#include "lab_window_fixture.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace {

constexpr char kBundledFolder[] = ":/lab-faces/";
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");

QString HeadChecksum(const QRawFont& font)
{
    return QString::fromLatin1(font.fontTable("head").mid(8, 4).toHex());
}

// In the child: starts the lab and prints, one line each, every font its widgets and the application have
// ("font", family, italic, checksum), the families Qt's font database lists and the number of faces fontconfig's
// current configuration holds.
int PrintFacesSeen()
{
    lab_test::CreateLab();
    std::map<QString, QFont> fonts{{QApplication::font().key(), QApplication::font()}};
    for (QWidget* widget : labWindow->findChildren<QWidget*>())
        fonts.emplace(widget->font().key(), widget->font());
    for (const auto& [key, font] : fonts) {
        const QFontInfo info(font);
        std::printf("font\t%s\t%d\t%s\n", qPrintable(info.family()), info.italic() ? 1 : 0,
                    qPrintable(HeadChecksum(QRawFont::fromFont(font))));
    }
    std::printf("families\t%s\n", qPrintable(QFontDatabase::families().join(QLatin1Char(';'))));
    int faces = 0;
    for (const FcSetName set : {FcSetSystem, FcSetApplication})
        if (const FcFontSet* fonts = FcConfigGetFonts(nullptr, set))
            faces += fonts->nfont;
    std::printf("faces\t%d\n", faces);
    std::fflush(stdout);
    std::_Exit(0);
}

struct Seen {
    std::set<std::pair<QString, bool>> Faces;           // family, italic
    std::map<std::pair<QString, bool>, QString> Heads;  // the checksum of each
    QStringList Families;
    int FacesInConfiguration = -1;
};

Seen StartChild(const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--faces-seen")});
    Seen seen;
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        qWarning("the child failed: %s", child.readAllStandardError().constData());
        return seen;
    }
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.value(0) == QLatin1String("font") && fields.size() == 4) {
            const std::pair face{fields[1], fields[2] == QLatin1String("1")};
            seen.Faces.insert(face);
            seen.Heads[face] = fields[3];
        } else if (fields.value(0) == QLatin1String("families")) {
            seen.Families = fields.value(1).split(QLatin1Char(';'));
        } else if (fields.value(0) == QLatin1String("faces")) {
            seen.FacesInConfiguration = fields.value(1).toInt();
        }
    }
    return seen;
}

QString FileChecksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(%1 unreadable)").arg(path);
    return HeadChecksum(QRawFont(file.readAll(), 12));
}

// The file fontconfig resolves the face to under `environment`, as its own command-line tool tells.
QString ResolvedFile(const QProcessEnvironment& environment, const QString& face)
{
    QProcess match;
    match.setProcessEnvironment(environment);
    match.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{file}"), face});
    match.waitForFinished(10000);
    return QString::fromUtf8(match.readAllStandardOutput());
}

bool HasBundledFaces()
{
    return QFile::exists(QLatin1String(kBundledFolder) + QLatin1String("LiberationSans-Regular.ttf"));
}

}  // namespace

class FacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dejaVuOnly_.isValid());
        QFile config(dejaVuOnly_.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n"
                                    "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                                    "  <cachedir>%1</cachedir>\n</fontconfig>\n")
                         .arg(dejaVuOnly_.filePath(QStringLiteral("cache")))
                         .toUtf8());
    }

    void windowDrawsInTheLabsFaces_data()
    {
        QTest::addColumn<bool>("onlyDejaVu");
        QTest::newRow("the machine's fonts") << false;
        QTest::newRow("only DejaVu installed") << true;
    }

    // Every font of the window is in one of the three faces the lab is designed with, each from the file it
    // should come from: the compiled-in one, or the one the machine's fontconfig gives for its family and style.
    void windowDrawsInTheLabsFaces()
    {
        QFETCH(bool, onlyDejaVu);
        const QProcessEnvironment environment = Environment(onlyDejaVu);
        const std::map<std::pair<QString, bool>, QString> file{
            {{kSans, false},
             FaceFile(environment, QStringLiteral("LiberationSans-Regular.ttf"), "Liberation Sans:style=Regular")},
            {{kSerif, false},
             FaceFile(environment, QStringLiteral("LiberationSerif-Regular.ttf"), "Liberation Serif:style=Regular")},
            {{kSerif, true},
             FaceFile(environment, QStringLiteral("LiberationSerif-Italic.ttf"), "Liberation Serif:style=Italic")},
        };
        if (!HasBundledFaces() && !file.at({kSans, false}).contains(QLatin1String("LiberationSans")))
            QSKIP("the machine's fontconfig has no Liberation faces here: see machineFacesStayWithoutLiberation");
        const Seen seen = StartChild(environment);
        QCOMPARE(seen.Faces, (std::set<std::pair<QString, bool>>{{kSans, false}, {kSerif, false}, {kSerif, true}}));
        for (const auto& [face, head] : seen.Heads)
            QVERIFY2(head == FileChecksum(file.at(face)),
                     qPrintable(QStringLiteral("%1 (italic %2) is not drawn from %3")
                                    .arg(face.first)
                                    .arg(face.second)
                                    .arg(file.at(face))));
    }

    // Qt's database lists the lab's two families, and Qt's own three generic names, however many faces the
    // machine has; fontconfig holds the three faces.
    void startListsOnlyTheLabsFaces()
    {
        QProcess list;
        list.start(QStringLiteral("fc-list"), {QStringLiteral("--format=%{file}\\n")});
        QVERIFY(list.waitForFinished(30000));
        const qsizetype installed = list.readAllStandardOutput().count('\n');
        QVERIFY2(installed > 3, "the machine must have faces beside the lab's for this test to tell anything");
        const Seen seen = StartChild(Environment(false));
        QCOMPARE(seen.FacesInConfiguration, 3);
        QStringList families = seen.Families;
        families.sort();
        QCOMPARE(families,
                 (QStringList{kSans, kSerif, QStringLiteral("Monospace"), QStringLiteral("Sans Serif"),
                              QStringLiteral("Serif")}));
    }

    // Without the faces compiled in and with no Liberation installed, the machine's configuration stays, so the
    // window still has faces to draw with.
    void machineFacesStayWithoutLiberation()
    {
        if (HasBundledFaces())
            QSKIP("this build carries the faces");
        const Seen seen = StartChild(Environment(true));
        QVERIFY2(seen.Families.contains(QStringLiteral("DejaVu Sans")), qPrintable(seen.Families.join(", ")));
        QVERIFY(seen.FacesInConfiguration > 3);
    }

private:
    QProcessEnvironment Environment(bool onlyDejaVu) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (onlyDejaVu)
            environment.insert(QStringLiteral("FONTCONFIG_FILE"), dejaVuOnly_.filePath(QStringLiteral("fonts.conf")));
        return environment;
    }

    static QString FaceFile(const QProcessEnvironment& environment, const QString& bundled, const char* face)
    {
        if (HasBundledFaces())
            return QLatin1String(kBundledFolder) + bundled;
        return ResolvedFile(environment, QString::fromLatin1(face));
    }

    QTemporaryDir dejaVuOnly_;
};

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--faces-seen") == 0)
        return PrintFacesSeen();
    QApplication application(argc, argv);
    FacesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_faces.moc"
