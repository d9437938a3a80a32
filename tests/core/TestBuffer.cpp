/*
 * Checks the growing byte buffer with the block functions beneath it, and the re-entrant lock with
 * its guard. The buffer tests compare contents through Bytes, and block addresses where it matters
 * whether memory was moved. Errors are compared by text through MessageOf. The lock tests ask from
 * a second thread whether the lock is free, because the thread that holds it could enter again
 * anyway, and they join that thread before reading its answer.
 */
#include "core/Uqvbuffermgr.h"
#include "core/Uqvcriticalsection.h"
#include "platform/Exception.h"
#include "tests/support/VexoTestSupport.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <thread>

namespace {
// Reads the block of a buffer, as the wide-text buffer that derives from it does.
class InspectableBuffer : public TqvBuffer {
public:
    using TqvBuffer::TqvBuffer;
    // Reads the size of the protected block itself, which may be larger than the length in use.
    std::uint32_t Capacity() const { return BufferSize(m_data); }
};

// Copies by length, so zero bytes inside the buffer count; a buffer without a block gives an empty
// array.
QByteArray Bytes(const TqvBuffer &buffer)
{
    return QByteArray(reinterpret_cast<const char *>(buffer.GetData()), buffer.GetLength());
}

// Returns the message of the exception that the action raises, or an empty text when it raises
// none. Exceptions of other types pass through and fail the test.
QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}
} // namespace

TEST(Buffer, AppendGrowsExactlyAndDropsFromEitherEnd)
{
    InspectableBuffer buffer;
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0u);
    buffer.Append("hello", 5);
    EXPECT_EQ(Bytes(buffer), "hello");
    EXPECT_GE(buffer.Capacity(), 5u);
    buffer.Append(" world", 6);
    EXPECT_EQ(Bytes(buffer), "hello world");
    // Kept to show by address that the calls below leave the block where it is.
    const std::uint8_t *block = buffer.GetData();
    buffer.Append("", 0); // zero bytes: as it was
    EXPECT_EQ(Bytes(buffer), "hello world");
    EXPECT_EQ(buffer.GetData(), block);

    buffer.DropFront(6);
    EXPECT_EQ(Bytes(buffer), "world");
    buffer.DropBack(2);
    EXPECT_EQ(Bytes(buffer), "wor");
    buffer.DropFront(0);
    buffer.DropBack(0);
    EXPECT_EQ(Bytes(buffer), "wor");
    buffer.DropFront(3); // the whole length: empty, block kept
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetData(), block);
    buffer.Append("abc", 3);
    // Dropping 10 of 3 bytes empties the buffer; a plain unsigned subtraction would wrap to a huge
    // length instead.
    buffer.DropFront(10);
    EXPECT_EQ(buffer.GetLength(), 0u);
    buffer.Append("abc", 3);
    buffer.DropBack(10);
    EXPECT_EQ(buffer.GetLength(), 0u);
    buffer.Release();
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(Buffer, ReallocKeepsABlockThatIsBigEnoughAndGrowsToExactlyTheSizeAsked)
{
    TqvBlock block = BufferAlloc(100);
    ASSERT_TRUE(block);
    std::memcpy(block.get(), "keep", 4);
    std::uint8_t *before = block.get();
    // A request for fewer bytes does not shrink the block: 50 fits into 100, so the address stays.
    EXPECT_TRUE(BufferRealloc(block, 50));
    EXPECT_EQ(block.get(), before);
    EXPECT_TRUE(BufferRealloc(block, 5000));
    EXPECT_GE(BufferSize(block), 5000u);
    EXPECT_EQ(std::memcmp(block.get(), "keep", 4), 0);
    // Also sets the pointer to null, which the next lines rely on: a null block has size 0 and can
    // be given to BufferRealloc.
    BufferFree(block);
    EXPECT_FALSE(block);
    EXPECT_EQ(BufferSize(block), 0u);
    EXPECT_FALSE(BufferAlloc(0));
    EXPECT_TRUE(BufferRealloc(block, 8)); // a new block for null
    EXPECT_GE(BufferSize(block), 8u);
}

TEST(Buffer, AppendFillAppendsTheLowByte)
{
    TqvBuffer buffer("ab", 2);
    // The low byte of 0x1241 is 0x41, the letter A. The result points to the first byte added, at
    // offset 2 of the block as it is after the call, since growing may move it.
    std::uint8_t *first = buffer.AppendFill(0x1241, 3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, buffer.GetData() + 2);
    EXPECT_EQ(Bytes(buffer), "abAAA");
    EXPECT_EQ(buffer.AppendFill(0, 0), nullptr);
}

TEST(Buffer, AppendOfItsOwnBytesSurvivesTheReallocation)
{
    // The source lies in the buffer's own block, which growing may release, so the bytes must be
    // copied before that. Six doublings make 3 * 64 = 192 bytes.
    TqvBuffer buffer("abc", 3);
    for (int i = 0; i < 6; ++i)
        buffer.Append(buffer.GetData(), buffer.GetLength());
    EXPECT_EQ(buffer.GetLength(), 3u * 64u);
    EXPECT_EQ(Bytes(buffer), QByteArray("abc").repeated(64));
}

TEST(Buffer, BufferThatCannotGrowRaisesAndStaysAsItWas)
{
    TqvBuffer buffer("abc", 3);
    // 3 bytes plus 4294967294 is 4294967297, which wraps to 1 in 32 bits; without an overflow
    // check the block would look big enough.
    const QString fill = MessageOf([&] { buffer.AppendFill('x', std::numeric_limits<std::uint32_t>::max() - 1); });
    EXPECT_TRUE(fill.startsWith("Failed to grow the buffer")) << fill.toStdString();
    const char byte = 'y';
    // The source is a single byte, so the refusal must come before anything is copied from it.
    const QString append = MessageOf([&] { buffer.Append(&byte, std::numeric_limits<std::uint32_t>::max()); });
    EXPECT_FALSE(append.isEmpty());
    EXPECT_EQ(Bytes(buffer), "abc");
}

TEST(Buffer, AtChecksTheBlockFirstThenTheIndex)
{
    TqvBuffer buffer;
    EXPECT_EQ(MessageOf([&] { buffer.At(0); }), "No buffer exists.");
    buffer.Append("xyz", 3);
    EXPECT_EQ(*buffer.At(2), 'z');
    EXPECT_EQ(MessageOf([&] { buffer.At(3); }), "Index out of bound.");
    // Clear keeps the block, so the complaint is now about the index and no longer about a missing
    // buffer.
    buffer.Clear();
    EXPECT_EQ(MessageOf([&] { buffer.At(0); }), "Index out of bound.");
}

TEST(Buffer, CopyAndAssign)
{
    const TqvBuffer empty;
    TqvBuffer fromEmpty(empty);
    EXPECT_EQ(fromEmpty.GetLength(), 0u);
    EXPECT_EQ(fromEmpty.GetData(), nullptr);

    TqvBuffer source("data", 4);
    TqvBuffer copy(source);
    EXPECT_EQ(Bytes(copy), "data");
    EXPECT_NE(copy.GetData(), source.GetData());

    const std::uint8_t *block = source.GetData();
    // Assigning a buffer to itself must not free the block it is about to copy from.
    source.Assign(source);
    EXPECT_EQ(Bytes(source), "data");
    EXPECT_EQ(source.GetData(), block);

    TqvBuffer longer("longer text", 11);
    // A shorter content must shorten the length as well: 4, not 11 with the old end left over.
    longer = source;
    EXPECT_EQ(Bytes(longer), "data");
    longer = empty;
    EXPECT_EQ(longer.GetLength(), 0u);
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    TqvCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter()); // the holder enters again and needs its own Leave
    // Starts at -1, which is neither answer, so a thread that did not write its result would show.
    std::atomic<int> otherTry{-1};
    std::thread([&] { otherTry = section.TryEnter() ? 1 : 0; }).join();
    EXPECT_EQ(otherTry.load(), 0);
    section.Leave();
    std::thread([&] { otherTry = section.TryEnter() ? 1 : 0; }).join();
    EXPECT_EQ(otherTry.load(), 0); // still held once
    section.Leave();
    // The lock belongs to the thread that entered it, so this thread has to leave it itself before
    // it ends.
    std::thread([&] {
        otherTry = section.TryEnter() ? 1 : 0;
        if (otherTry)
            section.Leave();
    }).join();
    EXPECT_EQ(otherTry.load(), 1);
}

TEST(CriticalSection, GuardLeavesAlsoWhenAnExceptionPasses)
{
    TqvCriticalSection section;
    try {
        // Declared inside the try block, so unwinding destroys it before the handler runs.
        TqvCsGuard guard(section);
        throw Exception("x");
    } catch (const Exception &) {
    }
    std::atomic<bool> entered{false};
    std::thread([&] {
        entered = section.TryEnter();
        if (entered)
            section.Leave();
    }).join();
    EXPECT_TRUE(entered.load());
}

TEST(CriticalSection, CountersStayExactUnderContention)
{
    TqvCriticalSection section;
    // A plain int on purpose of the check: without exclusion, increments from different threads
    // would overwrite each other and the sum would fall short of 4 * 10000.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                TqvCsGuard guard(section);
                ++counter;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
}
