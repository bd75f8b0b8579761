// The registry of our own on systems without one, over a temporary folder of fake programs: the
// one value it answers, how it chooses the program, and that it searches only when first asked.

#include "about/getkeyvalue.h"
#include "platform/systemregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fills a temporary directory with small files named like system information programs, then asks a
// SystemRegistry over those folders which path it would report. toolPath asks through GetKeyValue;
// cases that need the raw status, type and size open the key, call queryPath and close the key
// themselves. init gives every test and data row its own directory, so nothing made for one is
// seen by the next. The folders are handed to the registry in search order, m_first before
// m_second.
const std::string ToolKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

QString makeProgram(const QString &folder, const QString &name,
                    QFile::Permissions permissions = QFile::ReadOwner | QFile::ExeOwner)
{
    // Makes missing parents too, which local/bin needs.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n") < 0)
        return {};
    file.close();
    // Set only after the content is written, as the default set gives the owner no write
    // permission. It replaces the whole set, so the file can be run only if the caller's
    // permissions say so.
    file.setPermissions(permissions);
    return path;
}

struct Answer
{
    registry::Status status = registry::Success;
    std::uint32_t type = 0;
    // In bytes: the buffer's capacity going into the query, the size the registry reports coming
    // out.
    std::uint32_t size = 0;
    QByteArray data;
};

// Queries PATH of an open key into a buffer of bufferSize bytes.
Answer queryPath(SystemRegistry &registry, registry::Key key, std::uint32_t bufferSize)
{
    Answer answer;
    QByteArray buffer(bufferSize, '\0');
    answer.size = bufferSize;
    answer.status = registry.queryValue(
        key, "PATH", answer.type, reinterpret_cast<unsigned char *>(buffer.data()), answer.size);
    // With MoreData the size is what would be needed, not what was stored, so the buffer is taken
    // only on success.
    if (answer.status == registry::Success)
        answer.data = buffer.left(answer.size);
    return answer;
}

// The PATH value as GetKeyValue reads it, or nothing when it is missing.
std::optional<QString> toolPath(SystemRegistry &registry)
{
    std::string keyVal;
    // Missing and Failed both end as nullopt here.
    if (GetKeyValue(registry, registry::LocalMachine, ToolKey, "PATH", keyVal) != KeyRead::Read)
        return std::nullopt;
    return QString::fromStdString(keyVal);
}

} // namespace

class SystemRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void answersThePathWithItsTerminatingZero();
    void prefersTheBetterProgram();
    void searchesTheFoldersInOrder();
    void skipsWhatIsNoProgram_data();
    void skipsWhatIsNoProgram();
    void noProgramNoKey();
    void onlyTheOneValue_data();
    void onlyTheOneValue();
    void namesIgnoreCase();
    void tooSmallABuffer();
    void searchesOnFirstUseOnly();
    void closedKeyAnswersNothing();
    void systemFolders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_first;
    QString m_second;
};

void SystemRegistryTest::init()
{
    // Replacing the pointer destroys the directory of the test before, along with the programs in
    // it.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only paths so far: a folder comes into being when a test makes a program in it.
    m_first = m_dir->filePath(u"bin"_s);
    m_second = m_dir->filePath(u"local/bin"_s);
}

void SystemRegistryTest::answersThePathWithItsTerminatingZero()
{
    const QString program = makeProgram(m_second, u"hardinfo"_s);
    // m_first does not exist in this test, so the search also has to get past a missing folder.
    SystemRegistry registry({m_first, m_second});

    registry::Key key = 0;
    QCOMPARE(registry.openKey(registry::LocalMachine, ToolKey, key), registry::Success);
    const Answer answer = queryPath(registry, key, 1024);
    registry.closeKey(key);

    QCOMPARE(answer.status, registry::Success);
    QCOMPARE(answer.type, registry::TypeString);
    // The reported size counts the zero: a path of 20 bytes is answered as 21. GetKeyValue has to
    // drop it again, as the last comparison checks.
    const QByteArray expected = program.toUtf8() + '\0';
    QCOMPARE(answer.size, std::uint32_t(expected.size()));
    QCOMPARE(answer.data, expected);
    QCOMPARE(toolPath(registry), program);
}

void SystemRegistryTest::prefersTheBetterProgram()
{
    // The lesser program lies in the folder searched first. A search that finished one folder
    // before the next would answer lxtask, so the program's rank has to outweigh the folder's.
    makeProgram(m_first, u"lxtask"_s);
    const QString better = makeProgram(m_second, u"kinfocenter"_s);
    SystemRegistry registry({m_first, m_second});
    QCOMPARE(toolPath(registry), better);
}

void SystemRegistryTest::searchesTheFoldersInOrder()
{
    // With the same name in both folders, only the folder order can decide.
    const QString first = makeProgram(m_first, u"cpu-x"_s);
    makeProgram(m_second, u"cpu-x"_s);
    SystemRegistry registry({m_first, m_second});
    QCOMPARE(toolPath(registry), first);
}

void SystemRegistryTest::skipsWhatIsNoProgram_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a file that cannot be run") << false;
    QTest::newRow("a folder of the program's name") << true;
}

void SystemRegistryTest::skipsWhatIsNoProgram()
{
    QFETCH(bool, folder);
    if (folder)
        QVERIFY(QDir().mkpath(QDir(m_first).filePath(u"kinfocenter"_s)));
    else
        makeProgram(m_first, u"kinfocenter"_s, QFile::ReadOwner | QFile::WriteOwner);
    // kinfocenter heads the registry's list and would win if its name were enough. The fallback is
    // answered only when the search also checks for a file that can be run.
    const QString fallback = makeProgram(m_second, u"gnome-system-monitor"_s);
    SystemRegistry registry({m_first, m_second});
    QCOMPARE(toolPath(registry), fallback);
}

void SystemRegistryTest::noProgramNoKey()
{
    // This file can be run, but its name is not one the registry looks for. The key itself is then
    // absent, rather than open without a value.
    makeProgram(m_first, u"notepad"_s);
    SystemRegistry registry({m_first, m_second});
    registry::Key key = 0;
    QCOMPARE(registry.openKey(registry::LocalMachine, ToolKey, key), registry::FileNotFound);
    QCOMPARE(toolPath(registry), std::nullopt);
}

void SystemRegistryTest::onlyTheOneValue_data()
{
    QTest::addColumn<qulonglong>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("the folder of the tool")
        << qulonglong(registry::LocalMachine) << u"SOFTWARE\\Microsoft\\Shared Tools Location"_s
        << u"MSINFO"_s;
    QTest::newRow("another value of the key")
        << qulonglong(registry::LocalMachine) << QString::fromStdString(ToolKey) << u"Path2"_s;
    QTest::newRow("the key under another root")
        << qulonglong(0x80000001) << QString::fromStdString(ToolKey) << u"PATH"_s;
    QTest::newRow("a key above it") << qulonglong(registry::LocalMachine)
                                    << u"SOFTWARE\\Microsoft\\Shared Tools"_s << u"PATH"_s;
}

void SystemRegistryTest::onlyTheOneValue()
{
    QFETCH(qulonglong, root);
    QFETCH(QString, key);
    QFETCH(QString, value);
    // There is a program to find, so Missing can only come from the root, key or value asked for.
    makeProgram(m_first, u"hardinfo2"_s);
    SystemRegistry registry({m_first});

    // Starts with text to show that a missing value clears the caller's string.
    std::string keyVal = "old";
    QCOMPARE(
        GetKeyValue(registry, registry::Key(root), key.toStdString(), value.toStdString(), keyVal),
        KeyRead::Missing);
    QCOMPARE(keyVal, std::string());
}

void SystemRegistryTest::namesIgnoreCase()
{
    const QString program = makeProgram(m_first, u"hardinfo2"_s);
    SystemRegistry registry({m_first});
    std::string keyVal;
    // Key and value name differ from the usual ones in case alone, which Windows ignores in
    // registry names too.
    QCOMPARE(GetKeyValue(registry, registry::LocalMachine,
                         "software\\microsoft\\SHARED TOOLS\\msinfo", "path", keyVal),
             KeyRead::Read);
    QCOMPARE(QString::fromStdString(keyVal), program);
}

void SystemRegistryTest::tooSmallABuffer()
{
    const QString program = makeProgram(m_first, u"ksysguard"_s);
    SystemRegistry registry({m_first});
    registry::Key key = 0;
    QCOMPARE(registry.openKey(registry::LocalMachine, ToolKey, key), registry::Success);
    const Answer answer = queryPath(registry, key, 4);
    registry.closeKey(key);
    // MoreData comes with the size needed, the zero included, so a caller can make room and ask
    // again.
    QCOMPARE(answer.status, registry::MoreData);
    QCOMPARE(answer.size, std::uint32_t(program.toUtf8().size() + 1));
}

void SystemRegistryTest::searchesOnFirstUseOnly()
{
    // Built while the folder is still missing, so a search in the constructor would find nothing
    // and the first comparison would fail.
    SystemRegistry registry({m_first});
    const QString program = makeProgram(m_first, u"hardinfo"_s);
    QCOMPARE(toolPath(registry), program);

    // A higher-ranking program appears and the one found goes away. A second search would answer
    // kinfocenter; the old path shows that the first result is kept, even once its file is gone.
    makeProgram(m_first, u"kinfocenter"_s);
    QVERIFY(QFile::remove(program));
    QCOMPARE(toolPath(registry), program);
}

void SystemRegistryTest::closedKeyAnswersNothing()
{
    makeProgram(m_first, u"xfce4-taskmanager"_s);
    SystemRegistry registry({m_first});
    registry::Key key = 0;
    QCOMPARE(registry.openKey(registry::LocalMachine, ToolKey, key), registry::Success);
    registry.closeKey(key);
    // The program is still there, so the refusal comes from the closed key. Any status but success
    // will do.
    QVERIFY(queryPath(registry, key, 1024).status != registry::Success);
}

void SystemRegistryTest::systemFolders()
{
    // Order matters in this list, since it decides between programs of one name.
    QCOMPARE(SystemRegistry::systemProgramFolders(),
             (QStringList{u"/usr/bin"_s, u"/usr/local/bin"_s, u"/bin"_s}));
    // The tests above rely on kinfocenter ranking before the other programs they make.
    QCOMPARE(SystemRegistry::systemInfoPrograms().first(), u"kinfocenter"_s);
}

QTEST_GUILESS_MAIN(SystemRegistryTest)
#include "tst_systemregistry.moc"
