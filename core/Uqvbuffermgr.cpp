/*
 * Keeps bytes in one contiguous malloc block that grows on demand. Additions and Assign pass
 * through Reserve, which raises before any byte or the length changes, so a failed growth leaves
 * the old content intact. The removals and Clear touch the length but not the capacity, so later
 * appends reuse the room. A growth may move the block, which makes earlier addresses into it
 * stale.
 */
#include "core/Uqvbuffermgr.h"

#include "platform/Exception.h"

#include <cstring>
#include <limits>
#include <malloc.h>

TqvBlock BufferAlloc(std::uint32_t n)
{
    if (n == 0)
        return TqvBlock();
    return TqvBlock(static_cast<std::uint8_t *>(std::malloc(n)));
}

bool BufferRealloc(TqvBlock &block, std::uint32_t n)
{
    if (block && BufferSize(block) >= n)
        return true;
    if (!block && n == 0)
        return true;
    // n is never 0 here: an existing block passes the first test for 0, a null one the second. On
    // failure realloc leaves the old block alone and `block` still owns it. On success the old
    // address is already given up, so it is released without a free; a plain reset would free it a
    // second time.
    void *moved = std::realloc(block.get(), n);
    if (!moved)
        return false;
    (void)block.release();
    block.reset(static_cast<std::uint8_t *>(moved));
    return true;
}

void BufferFree(TqvBlock &block)
{
    block.reset();
}

std::uint32_t BufferSize(const TqvBlock &block)
{
    if (!block)
        return 0;
    const std::size_t size = malloc_usable_size(block.get());
    return size > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint32_t>(size);
}

TqvBuffer::TqvBuffer(const void *data, std::uint32_t n)
{
    Append(data, n);
}

TqvBuffer::TqvBuffer(const TqvBuffer &other)
{
    Assign(other);
}

TqvBuffer &TqvBuffer::operator=(const TqvBuffer &other)
{
    Assign(other);
    return *this;
}

TqvBuffer::~TqvBuffer()
{
    Release();
}

void TqvBuffer::Reserve(std::uint64_t needed)
{
    // The sum arrives in 64 bits so that it cannot wrap: length 4294967295 plus 1 is refused here
    // as 4294967296 instead of becoming 0.
    if (needed > std::numeric_limits<std::uint32_t>::max() ||
        !BufferRealloc(m_data, static_cast<std::uint32_t>(needed)))
        throw Exception(QStringLiteral("Failed to grow the buffer to %1 bytes.").arg(needed));
}

void TqvBuffer::Assign(const TqvBuffer &other)
{
    if (&other == this)
        return;
    Reserve(other.m_length);
    if (other.m_length > 0)
        std::memcpy(m_data.get(), other.m_data.get(), other.m_length);
    m_length = other.m_length;
}

void TqvBuffer::Append(const void *data, std::uint32_t n)
{
    if (n == 0)
        return;
    if (!data)
        throw Exception(QStringLiteral("TqvBuffer::Append: no bytes given."));
    // Bytes of this very buffer stay valid across a reallocation: remember them by offset.
    const auto *source = static_cast<const std::uint8_t *>(data);
    const std::uint8_t *start = m_data.get();
    // Example: with length 4, appending 3 bytes from offset 1 of this buffer may move the block;
    // the source is then taken again as the new start plus 1.
    const bool own = start && source >= start && source < start + m_length;
    const std::size_t offset = own ? static_cast<std::size_t>(source - start) : 0;
    Reserve(std::uint64_t(m_length) + n);
    if (own)
        source = m_data.get() + offset;
    std::memmove(m_data.get() + m_length, source, n);
    m_length += n;
}

std::uint8_t *TqvBuffer::AppendFill(int value, std::uint32_t n)
{
    if (n == 0)
        return nullptr;
    Reserve(std::uint64_t(m_length) + n);
    std::uint8_t *first = m_data.get() + m_length;
    std::memset(first, value & 0xFF, n);
    m_length += n;
    return first;
}

void TqvBuffer::DropFront(std::uint32_t n)
{
    if (n == 0)
        return;
    if (n < m_length) {
        // The ranges overlap, hence memmove: length 10 and n = 3 moves bytes 3 to 9 down to 0 to 6
        // and leaves length 7.
        std::memmove(m_data.get(), m_data.get() + n, m_length - n);
        m_length -= n;
    } else {
        m_length = 0;
    }
}

void TqvBuffer::DropBack(std::uint32_t n)
{
    if (n == 0)
        return;
    m_length = n < m_length ? m_length - n : 0;
}

void TqvBuffer::Clear()
{
    m_length = 0;
}

void TqvBuffer::Release()
{
    BufferFree(m_data);
    m_length = 0;
}

std::uint8_t *TqvBuffer::At(std::uint32_t index)
{
    if (!m_data)
        throw Exception(QStringLiteral("No buffer exists."));
    if (index >= m_length)
        throw Exception(QStringLiteral("Index out of bound."));
    return m_data.get() + index;
}
