// A buffer of a page's size gets memory of its own, which goes back to the system when it is
// freed, also after a larger buffer was freed before it.

#include "memoryuse.h"

#include <QByteArray>
#include <QTest>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class MemoryUseTest : public QObject
{
    Q_OBJECT

private slots:
    void largeBuffersGetMemoryOfTheirOwn_data()
    {
        QTest::addColumn<qsizetype>("freedBefore");
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("a quarter of a megabyte") << qsizetype(0) << qsizetype(256 << 10);
        QTest::newRow("after a larger one was freed") << qsizetype(16 << 20) << qsizetype(1 << 20);
        QTest::newRow("after one of its size was freed")
            << qsizetype(1 << 20) << qsizetype(1 << 20);
    }

    void largeBuffersGetMemoryOfTheirOwn()
    {
#if defined(VIHKURA_SANITIZED)
        QSKIP("a sanitizer's allocator stands in for the C library's, whose heap this looks at");
#elif defined(__GLIBC__)
        QFETCH(qsizetype, freedBefore);
        QFETCH(qsizetype, size);
        ReturnLargeBuffersWhenFreed();
        // The library on its own would take every buffer up to this size from its heap from now on.
        QByteArray(freedBefore, 'x').clear();
        const std::size_t mapped = mallinfo2().hblkhd;
        {
            const QByteArray buffer(size, 'x');
            QVERIFY2(mallinfo2().hblkhd >= mapped + std::size_t(size),
                     "the buffer was taken from the common heap");
        }
        QCOMPARE(mallinfo2().hblkhd, mapped);
#else
        QSKIP("this C library keeps large buffers apart of its own accord");
#endif
    }
};

QTEST_GUILESS_MAIN(MemoryUseTest)
#include "tst_memoryuse.moc"
